// UTF-8 to GB2312 through the C library's converter.
#include "pictures.h"

#include <iconv.h>
#include <stdexcept>

namespace zelvane::pictures {

std::string gb2312(std::string_view utf8) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("the C library has no GB2312 converter");
    std::string in(utf8), out(in.size() * 2 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    std::size_t il = in.size(), ol = out.size();
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) throw std::invalid_argument("not expressible in GB2312: " + in);
    out.resize(out.size() - ol);
    return out;
}

} // namespace zelvane::pictures
