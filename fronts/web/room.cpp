// The door's checks and the room's figures.
#include "room.h"

#include <cstdio>
#include <sys/random.h>

namespace zelvane::web {

// Judges what a request carries and words the room's answers, working only on the text and figures
// handed in. Tokens made here have the form that resume_protocol later accepts, and both resume
// checks walk a header through next_header_item, which shortens the caller's view until nothing is
// left. Both JSON reports rest on room_ready, so a draining room shows no free seats in either.
// MessageBudget alone keeps state between calls: an allowance that refills with time.
std::string new_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // A short read goes on where it stopped and a failed call adds nothing, so no token is
        // made from unfilled bytes.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    // Each byte gives two digits, high half first (0x3f becomes "3f"), so 16 bytes make the 32
    // characters resume_protocol asks for.
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

// Given "a, b" it returns "a" and leaves " b" in the header. The item is a view into the caller's
// text and must not outlive it; only spaces are trimmed, and an empty item comes back empty.
std::string_view next_header_item(std::string_view& header) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    while (!item.empty() && item.front() == ' ')
        item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    return item;
}

std::string resume_protocol(std::string_view header) {
    while (!header.empty()) {
        const std::string_view item = next_header_item(header);
        // The length must match exactly and the digits must be lowercase; the first item that fits
        // wins.
        if (item.substr(0, kResumePrefix.size()) == kResumePrefix && item.size() == kResumePrefix.size() + 32 &&
            item.substr(kResumePrefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos)
            return std::string(item);
    }
    return {};
}

bool bad_resume_protocol(std::string_view header) {
    while (!header.empty()) {
        const std::string_view item = next_header_item(header);
        // The item is checked alone, so a well-formed one elsewhere in the header cannot hide a
        // malformed one. A header without the prefix is not bad.
        if (item.substr(0, kResumePrefix.size()) == kResumePrefix && resume_protocol(item).empty()) return true;
    }
    return false;
}

std::string query_value(std::string_view target, std::string_view name) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // The '=' must follow the name at once: looking for "a" passes over "ab=1". The value is
        // returned undecoded, and "a=" gives the same empty string as a missing name.
        if (item.size() > name.size() && item.substr(0, name.size()) == name && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return {};
}

bool origin_allowed(std::string_view origin, std::string_view host) {
    if (origin.empty()) return true;
    for (std::string_view scheme : {"http://", "https://"})
        if (origin.substr(0, scheme.size()) == scheme && origin.substr(scheme.size()) == host && !host.empty())
            return true;
    return false;
}

std::string full_page() {
    return "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\"><title>教室已满</title>\n"
           "<style>@font-face{font-family:\"Zelvane Hz\";src:url(\"/hz.ttf\") format(\"truetype\")}"
           "body{background:#000;color:#ccc;font:16px \"Zelvane Hz\",sans-serif;text-align:center;margin-top:20vh}"
           "button{font:inherit;margin-top:1em}</style></head>\n"
           // a tab that holds a session (a reload in a full room) goes back to it
           "<script>try{if(sessionStorage.getItem(\"zelvane.session\"))location.replace(\"/?return\")}"
           "catch(e){}</script>\n"
           "<body><p id=\"full\">教室已满：现在没有空位。请稍后再试。</p>\n"
           "<p>The room is full: every seat is taken. Please try again in a moment.</p>\n"
           "<button id=\"retry\" onclick=\"location.reload()\">再试一次 / Retry</button>\n"
           "<script>setTimeout(() => location.reload(), 15000);</script></body></html>\n";
}

bool room_ready(const RoomFigures& f) {
    return !f.draining && f.in_use < f.seats;
}

std::string status_json(const RoomFigures& f) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"sessions\":%d,\"waiting_for_page\":%d,\"seats\":%d,\"free\":%d,\"started\":%llu,"
                  "\"cpu_percent\":%.1f,\"memory_bytes\":%llu,\"draining\":%s}\n",
                  f.in_use, f.waiting, f.seats, room_ready(f) ? f.seats - f.in_use : 0,
                  static_cast<unsigned long long>(f.started), f.cpu_percent, static_cast<unsigned long long>(f.memory),
                  f.draining ? "true" : "false");
    return text;
}

std::string health_json(const RoomFigures& f) {
    const bool ready = room_ready(f);
    // Draining is written only when true, while status_json always writes it.
    return std::string("{\"alive\":true,\"ready\":") + (ready ? "true" : "false") +
           ",\"sessions\":" + std::to_string(f.in_use) + ",\"free\":" + std::to_string(ready ? f.seats - f.in_use : 0) +
           (f.draining ? ",\"draining\":true" : "") + "}\n";
}

bool MessageBudget::take(std::chrono::steady_clock::time_point now) {
    if (last_ != std::chrono::steady_clock::time_point{}) {
        // At a rate of 10 a second, half a second adds 5, never beyond the burst. The first call
        // has no earlier time to count from and spends what was there.
        left_ += std::chrono::duration<double>(now - last_).count() * rate_;
        if (left_ > burst_) left_ = burst_;
    }
    // Moved on even when the message is refused, so the same stretch of time is not credited
    // twice; the fraction earned stays in left_.
    last_ = now;
    if (left_ < 1) return false;
    left_ -= 1;
    return true;
}

} // namespace zelvane::web
