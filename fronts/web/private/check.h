// zelvane-web --check URL: one GET from inside the server's own container, for a health check
// that needs no shell or other tool in the image.
#pragma once
#include <string>

namespace zelvane::web {

// 0 when URL (http://HOST:PORT/PATH) answers 200 within a few seconds; otherwise says why on
// standard error and returns 1 (2 for a URL it cannot use).
int check_url(const std::string& url);

} // namespace zelvane::web
