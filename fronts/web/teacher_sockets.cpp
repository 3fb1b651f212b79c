// The desk's WebSockets.  /teacher/ws tells the class once a second when it changed and sends
// each of this server's seats' thumbnails when its picture changed, at most once a second;
// /teacher/watch sends one seat's screen as its learner's page gets it, a frame each time the
// watching page has drawn the last.  Neither takes anything from the page but that word: any
// other message closes the socket, and nothing read ever goes near a machine.
#include "beast_names.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <map>

#include "frames.h"
#include "protocol.h"
#include "room.h"
#include "teacher_desk.h"
#include "thumbnail.h"
#include "zelvane/screen_watcher.h"

namespace zelvane::web {
namespace {

using Socket = websocket::stream<beast::tcp_stream>;

constexpr auto kTick = 1s; // the class and the thumbnails, at most this often

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads until the socket ends; true stays in `open` until then.  A page that says anything but
// "drawn" is closed.
awaitable<void> read_words(std::shared_ptr<Socket> ws, std::shared_ptr<bool> open, std::function<void()> drawn) {
    beast::flat_buffer buffer;
    for (;;) {
        beast::error_code ec;
        co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, ec));
        if (ec) break;
        const auto data = buffer.cdata();
        const bool is_drawn = data.size() == 1 && *static_cast<const std::uint8_t*>(data.data()) == kDrawnMessage;
        buffer.consume(buffer.size());
        if (!is_drawn || !drawn) {
            co_await ws->async_close(websocket::close_code::policy_error, asio::redirect_error(use_awaitable, ec));
            break;
        }
        drawn();
    }
    *open = false;
}

struct SentThumbnail {
    std::uint32_t generation = 0;
    std::vector<std::uint8_t> message;
};

awaitable<void> room_loop(TeacherDesk* desk, std::shared_ptr<Socket> ws) {
    auto open = std::make_shared<bool>(true);
    auto executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor, read_words(ws, open, nullptr), asio::detached);
    asio::steady_timer tick(executor);
    std::string told;
    std::map<int, SentThumbnail> sent;
    Picture picture;
    while (*open) {
        beast::error_code ec;
        const ClassView view = desk->view();
        std::string text = class_json(view, 0);
        if (text != told) {
            told = text;
            ws->text(true);
            const std::string message = class_json(view, now_ms());
            co_await ws->async_write(asio::buffer(message), asio::redirect_error(use_awaitable, ec));
            if (ec) break;
        }
        std::map<int, SentThumbnail> still;
        for (auto& seat : desk->seats()) {
            if (seat->over()) continue;
            SentThumbnail& last = still[seat->number()] = std::move(sent[seat->number()]);
            const std::uint32_t generation = seat->machine().hardware.video.generation.load();
            if (!last.message.empty() && generation == last.generation) continue;
            last.generation = generation;
            capture(seat->machine(), picture);
            std::vector<std::uint8_t> message = thumbnail_message(static_cast<std::uint32_t>(seat->number()), picture);
            // a change the thumbnail cannot show (the pointer moving) sends nothing
            if (message == last.message) continue;
            last.message = std::move(message);
            ws->binary(true);
            co_await ws->async_write(asio::buffer(last.message), asio::redirect_error(use_awaitable, ec));
            if (ec) break;
        }
        if (ec) break;
        sent = std::move(still);
        tick.expires_after(kTick);
        co_await tick.async_wait(asio::redirect_error(use_awaitable, ec));
    }
    beast::error_code ignored;
    beast::get_lowest_layer(*ws).socket().close(ignored);
}

awaitable<void> watch_loop(std::shared_ptr<Seat> seat, std::shared_ptr<Socket> ws) {
    auto open = std::make_shared<bool>(true);
    auto executor = co_await asio::this_coro::executor;
    auto wake = std::make_shared<asio::steady_timer>(executor);
    auto can_send = std::make_shared<bool>(true);
    asio::co_spawn(executor,
                   read_words(ws, open,
                              [wake, can_send] {
                                  *can_send = true;
                                  wake->cancel();
                              }),
                   asio::detached);
    std::weak_ptr<asio::steady_timer> weak_wake = wake;
    fronts::ScreenWatcher watcher(seat->machine(), [weak_wake, executor] {
        asio::post(executor, [weak_wake] {
            if (auto w = weak_wake.lock()) w->cancel();
        });
    });
    FrameEncoder encoder;
    ws->binary(true);
    beast::error_code ec;
    while (*open && !seat->over()) {
        if (*can_send) {
            std::vector<std::uint8_t> frame = encoder.encode(seat->machine());
            if (!frame.empty()) {
                *can_send = false;
                co_await ws->async_write(asio::buffer(frame), asio::redirect_error(use_awaitable, ec));
                if (ec) break;
                continue;
            }
            watcher.arm(encoder.generation());
        }
        // woken by the picture, the page's word or its going; the session's end is looked for each second
        wake->expires_after(kTick);
        co_await wake->async_wait(asio::redirect_error(use_awaitable, ec));
        ec = {};
    }
    watcher.stop();
    if (*open && seat->over())
        co_await ws->async_close(websocket::close_code(kCloseSessionGone), asio::redirect_error(use_awaitable, ec));
    beast::error_code ignored;
    beast::get_lowest_layer(*ws).socket().close(ignored);
}

} // namespace

awaitable<void> TeacherDesk::upgrade(beast::tcp_stream stream, http::request<http::empty_body> request) {
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    const auto origin = request[http::field::origin], host = request[http::field::host];
    std::shared_ptr<Seat> seat;
    if (path == "/teacher/watch") seat = find(std::atoi(query_value(target, "seat").c_str()));
    const bool known = path == "/teacher/ws" || path == "/teacher/watch";
    const bool let_in = allowed(request) && origin_allowed({origin.data(), origin.size()}, {host.data(), host.size()});
    if (!let_in || !known) {
        // the same answer as a plain request's: 403 and nothing more without the key
        http::response<http::string_body> response(let_in ? http::status::not_found : http::status::forbidden,
                                                   request.version());
        response.set(http::field::server, "zelvane-web");
        response.keep_alive(false);
        response.prepare_payload();
        beast::error_code ec;
        co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, ec));
        stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        co_return;
    }
    auto ws = std::make_shared<Socket>(std::move(stream));
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.compLevel = 1;
    ws->set_option(deflate);
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = 60s;
    timeouts.keep_alive_pings = true;
    ws->set_option(timeouts);
    ws->read_message_max(64);
    beast::error_code ec;
    co_await ws->async_accept(request, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return;
    if (path == "/teacher/ws") {
        co_await room_loop(this, ws);
    } else if (seat) {
        co_await watch_loop(seat, ws);
    } else {
        co_await ws->async_close(websocket::close_code(kCloseSessionGone), asio::redirect_error(use_awaitable, ec));
    }
}

} // namespace zelvane::web
