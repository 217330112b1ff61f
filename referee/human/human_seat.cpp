#include "referee/human/human_seat.h"

#include "curling/rng.h"
#include "referee/game/game_record_json.h"
#include "referee/game/shot_play.h"
#include "referee/human/human_page_text.h"
#include "referee/human/shot_request.h"
#include "referee/report/html_replay_page.h"
#include "referee/report/scoreboard.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/random.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace referee {

namespace {

using json = nlohmann::ordered_json;
using SeatClock = std::chrono::steady_clock;

// A request's body may hold one small JSON object, no more.
constexpr size_t MAX_BODY_BYTES = 4096;
// Event streams open at once: each holds one of the server's threads.
constexpr int MAX_STREAMS = 6;
// How often a stream with nothing to say shows it is alive (and learns that
// its page has gone).
constexpr auto STREAM_PING = std::chrono::milliseconds(1000);
// How long a closing seat waits for its streams to send their last events.
constexpr auto STREAM_DRAIN = std::chrono::milliseconds(2000);
// Commands the seat buffers before a line break: far more than POSITION.
constexpr size_t MAX_COMMAND_BYTES = 65536;

// Hex digits of `bytes` bytes from the kernel's random source.
std::string random_hex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    size_t got = 0;
    while (got < bytes) {
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Compares in time independent of where the strings differ, so the token
// cannot be found a character at a time.
bool same_secret(const std::string& given, const std::string& secret) {
    if (given.size() != secret.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < secret.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return diff == 0;
}

std::string event_frame(const char* name, const json& data) {
    return std::string("event: ") + name +
           "\ndata: " + data.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
}

bool cancelled(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

} // namespace

struct HumanSeatState {
    SeatSettings settings;
    std::string token;
    httplib::Server server;
    std::thread server_thread;
    int port = 0;
    LocalSeat local;

    std::mutex m;
    std::condition_variable changed; // events, pages, the next game asked for
    bool stopping = false;

    int game = 0;                    // games started; the current one's number from 1
    std::vector<std::string> events; // the current game's, as stream frames
    size_t shots_sent = 0;           // of the current game, over all its ends
    size_t ends_sent = 0;
    bool next_asked = false;

    SeatTurn turn;
    int reply_fd = -1; // the seat's end of the reply pipe while a game runs
    std::thread reader;

    std::string controller;     // the page that throws, once one has come
    int controller_streams = 0; // its event streams open (a reload overlaps)
    int streams = 0;

    ~HumanSeatState() { stop(); }

    void stop() {
        {
            std::unique_lock<std::mutex> lock(m);
            stopping = true;
            changed.notify_all();
            // Each stream first sends what it has not yet sent (the game's
            // end among it) and ends cleanly; a page that reads nothing is
            // not waited for long.
            changed.wait_for(lock, STREAM_DRAIN, [this] { return streams == 0; });
        }
        server.stop();
        if (server_thread.joinable()) server_thread.join();
        if (reader.joinable()) reader.join();
    }

    void push(const char* name, const json& data) {
        events.push_back(event_frame(name, data));
        changed.notify_all();
    }
};

namespace {

// The referee's commands to the seat, read as a player reads them, until the
// game closes the pipe: ISREADY answered at once, GO told to the pages.
void read_commands(HumanSeatState* st, int cmd_fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(cmd_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t at;
        while ((at = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, at);
            buffer.erase(0, at + 1);
            std::lock_guard<std::mutex> lock(st->m);
            bool was_asked = st->turn.asked;
            std::string_view answer = read_seat_command(line, st->turn);
            if (!answer.empty() && st->reply_fd >= 0) {
                ssize_t ignored = write(st->reply_fd, answer.data(), answer.size());
                (void)ignored;
            }
            if (st->turn.asked && !was_asked) {
                st->push("turn", {{"end", st->turn.end},
                                  {"shot", st->turn.state.shot_index},
                                  {"shot_limit", st->turn.shot_limit},
                                  {"game_left", st->turn.game_left}});
            }
        }
        if (buffer.size() > MAX_COMMAND_BYTES) buffer.clear();
    }
    std::lock_guard<std::mutex> lock(st->m);
    st->turn.asked = false;
    if (st->reply_fd >= 0) close(st->reply_fd);
    st->reply_fd = -1;
    close(cmd_fd);
}

// The link of a new game: waits for the person (a page for the first game,
// the next-game button for a later one, each at most a shot's time), then
// opens the pipes a program's standard input and output would be.
StartResult start_seat(HumanSeatState* st, PlayerProcess& p) {
    std::unique_lock<std::mutex> lock(st->m);
    auto until = SeatClock::now() + std::chrono::duration_cast<SeatClock::duration>(
                                        std::chrono::duration<double>(st->settings.shot_time));
    auto ready = [&] {
        return st->stopping || (st->game == 0 ? st->controller_streams > 0 : st->next_asked);
    };
    while (!ready() && SeatClock::now() < until && !cancelled(st->settings.cancel_fd))
        st->changed.wait_for(lock, std::chrono::milliseconds(100));
    if (st->stopping) return {false, "the seat was closed"};
    if (st->reader.joinable()) {
        lock.unlock();
        st->reader.join();
        lock.lock();
    }
    int cmd[2], reply[2];
    if (pipe2(cmd, O_CLOEXEC) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    if (pipe2(reply, O_CLOEXEC) != 0) {
        close(cmd[0]), close(cmd[1]);
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }
    for (int fd : {cmd[1], reply[0]})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    p = PlayerProcess{};
    p.local = true;
    p.in_fd = cmd[1];
    p.out_fd = reply[0];
    st->reply_fd = reply[1];
    st->game += 1;
    st->events.clear();
    st->shots_sent = st->ends_sent = 0;
    st->next_asked = false;
    st->turn = SeatTurn{};
    st->turn.seat = st->settings.side;
    st->reader = std::thread(read_commands, st, cmd[0]);
    st->changed.notify_all();
    return {true, {}};
}

// Tells the pages what the game has done since they were last told.
void on_progress(HumanSeatState* st, const GameRecord& r, bool over) {
    std::lock_guard<std::mutex> lock(st->m);
    if (st->events.empty()) {
        json start = replay_page_data(r);
        start["seat"] = std::string(1, letter(st->settings.side));
        start["game"] = st->game;
        start["games"] = st->settings.games;
        st->push("game", start);
    }
    size_t count = 0, ends = 0;
    std::array<int, 2> total = r.start ? r.start->score : std::array<int, 2>{};
    for (const EndRecord& e : r.ends) {
        for (const ShotRecord& s : e.shots) {
            if (count++ < st->shots_sent) continue;
            st->push("shot", {{"end", e.number},
                              {"hammer", side_json(e.hammer)},
                              {"shot", shot_page_json(s, e.number, e.hammer)}});
        }
        if (!e.complete) continue;
        for (int side = 0; side < 2; ++side)
            total[side] += e.points[side];
        if (ends++ < st->ends_sent) continue;
        st->push(
            "end",
            {{"end", e.number}, {"score", by_side_json(e.points)}, {"total", by_side_json(total)}});
    }
    st->shots_sent = count;
    st->ends_sent = ends;
    if (!over) return;
    // The game's replay page goes to the page whole: it stays with the person
    // after the seat has closed.
    st->push("over", {{"result", result_name(r.result)},
                      {"ended_by", ended_by_name(r.ended_by)},
                      {"result_line", format_result_line(r)},
                      {"faults", faults_json(r.faults)},
                      {"score", by_side_json(r.total)},
                      {"replay", replay_page(r)},
                      {"more", st->game < st->settings.games}});
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    answer(res, status, {{"error", why}});
}

// The body of a POST as JSON; a discarded value for anything else.
nlohmann::json body_of(const httplib::Request& req) {
    return nlohmann::json::parse(req.body, nullptr, false);
}

// Whether the request comes from the page that holds the seat.
bool from_controller(const HumanSeatState* st, const nlohmann::json& body) {
    if (!body.is_object()) return false;
    auto page = body.find("page");
    return page != body.end() && page->is_string() && !st->controller.empty() &&
           same_secret(page->get<std::string>(), st->controller);
}

// The server-sent events of a page: who it is, then the current game's
// events from its start, then each new one as it comes.
void serve_events(HumanSeatState* st, const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(st->m);
    if (st->streams >= MAX_STREAMS) return refuse(res, 503, "too many pages open on this seat");
    std::string asked = req.has_param("page") ? req.get_param_value("page") : "";
    std::string id;
    bool controls = false;
    if (!st->controller.empty() && same_secret(asked, st->controller)) {
        id = st->controller;
        controls = true;
    } else if (st->controller_streams == 0) {
        // The seat is free: this page takes it (a page that held it and
        // came back after another took it only watches).
        id = st->controller = random_hex(12);
        controls = true;
    } else {
        id = random_hex(12);
    }
    ++st->streams;
    if (controls) ++st->controller_streams;
    st->changed.notify_all();

    struct Cursor {
        int game = -1;
        size_t next = 0;
        bool hello = false;
    };
    auto cursor = std::make_shared<Cursor>();
    json hello = {{"page", id}, {"controls", controls}};
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [st, cursor, hello](size_t, httplib::DataSink& sink) {
            std::string out;
            bool last = false;
            {
                std::unique_lock<std::mutex> lock(st->m);
                bool first = !cursor->hello;
                if (first) {
                    out = event_frame("hello", hello);
                    cursor->hello = true;
                } else {
                    st->changed.wait_for(lock, STREAM_PING, [&] {
                        return st->stopping || cursor->game != st->game ||
                               cursor->next < st->events.size();
                    });
                }
                // The seat closing: what is left to send goes first (a game
                // that has just ended), then the stream ends.
                last = st->stopping;
                if (cursor->game != st->game) {
                    cursor->game = st->game;
                    cursor->next = 0;
                }
                for (; cursor->next < st->events.size(); ++cursor->next)
                    out += st->events[cursor->next];
                // What came before is the game so far; what follows happens now.
                if (first) out += event_frame("live", json::object());
            }
            if (out.empty() && !last) out = ": alive\n\n";
            if (!out.empty() && !sink.write(out.data(), out.size())) return false;
            // Ended cleanly, so the page reads all it was sent.
            if (last) sink.done();
            return true;
        },
        [st, controls](bool) {
            std::lock_guard<std::mutex> lock(st->m);
            --st->streams;
            if (controls) --st->controller_streams;
            st->changed.notify_all();
        });
}

// A throw from the page: judged as a reply is, then sent as one.
void serve_shot(HumanSeatState* st, const httplib::Request& req, httplib::Response& res) {
    nlohmann::json body = body_of(req);
    if (!body.is_object()) return refuse(res, 400, "the request is not a JSON object");
    std::lock_guard<std::mutex> lock(st->m);
    if (!from_controller(st, body))
        return refuse(res, 403, "this page only watches: the seat is another page's");
    ShotCheck check = check_shot_request(body, st->turn);
    if (!check.ok) return refuse(res, 400, check.error);
    if (st->reply_fd < 0) return refuse(res, 409, "the game is over");
    std::string reply = bestshot_reply(check.vector);
    if (write(st->reply_fd, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
        return refuse(res, 409, "the game is over");
    st->turn.asked = false;
    st->push("thrown", {{"end", st->turn.end}, {"shot", st->turn.state.shot_index}});
    answer(res, 200, {{"reply", reply.substr(0, reply.size() - 1)}});
}

// An aim: the release vector of a call, and its path on error-free ice from
// the stones as they lie.
void serve_aim(HumanSeatState* st, const httplib::Request& req, httplib::Response& res) {
    ShotCheck check = check_aim_request(body_of(req));
    if (!check.ok) return refuse(res, 400, check.error);
    SeatTurn turn;
    {
        std::lock_guard<std::mutex> lock(st->m);
        turn = st->turn;
    }
    if (turn.state.shot_index < 0 || turn.state.shot_index > 15)
        return refuse(res, 409, "no stone to aim");
    ShotRecord shot;
    shot.number = turn.state.shot_index;
    shot.side = st->settings.side;
    shot.vector = check.vector;
    physics::Rng rng{};
    physics::seed_rng(rng, 1);
    play_shot(turn.state, check.vector, 0.0f, rng, true, shot);
    std::copy(std::begin(turn.state.stones), std::end(turn.state.stones), shot.stones.begin());
    json path = shot_page_json(shot, turn.end, hammer_of(turn));
    answer(res, 200,
           {{"vector", path["vector"]}, {"motion", path["motion"]}, {"stones", path["stones"]}});
}

void serve_next(HumanSeatState* st, const httplib::Request& req, httplib::Response& res) {
    nlohmann::json body = body_of(req);
    std::lock_guard<std::mutex> lock(st->m);
    if (!from_controller(st, body))
        return refuse(res, 403, "this page only watches: the seat is another page's");
    st->next_asked = true;
    st->changed.notify_all();
    answer(res, 200, {{"ok", true}});
}

std::string page_html(const HumanSeatState* st) {
    json data = {{"token", st->token}, {"seat", std::string(1, letter(st->settings.side))}};
    std::string page;
    for (std::string_view part : HUMAN_PAGE_HEAD)
        page += part;
    page += script_safe_json(data);
    for (std::string_view part : HUMAN_PAGE_TAIL)
        page += part;
    return page;
}

void set_routes(HumanSeatState* st) {
    httplib::Server& s = st->server;
    s.set_payload_max_length(MAX_BODY_BYTES);
    // One request a connection: a browser that reuses a connection the
    // server is just closing as idle could lose a throw on it.
    s.set_keep_alive_max_count(1);
    s.set_pre_routing_handler([st](const httplib::Request& req, httplib::Response& res) {
        std::string given = req.has_param("token") ? req.get_param_value("token")
                                                   : req.get_header_value("X-Seat-Token");
        if (same_secret(given, st->token)) return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, 403, "refused: a request to the seat needs the token of its address");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
    });
    s.Get("/", [st](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(page_html(st), "text/html; charset=utf-8");
    });
    s.Get("/events", [st](const httplib::Request& req, httplib::Response& res) {
        serve_events(st, req, res);
    });
    s.Post("/api/shot",
           [st](const httplib::Request& req, httplib::Response& res) { serve_shot(st, req, res); });
    s.Post("/api/aim",
           [st](const httplib::Request& req, httplib::Response& res) { serve_aim(st, req, res); });
    s.Post("/api/next",
           [st](const httplib::Request& req, httplib::Response& res) { serve_next(st, req, res); });
}

} // namespace

bool open_human_seat(const SeatSettings& settings, HumanSeat& seat, std::string& error) {
    // A page that goes away mid-write must not end the referee.
    std::signal(SIGPIPE, SIG_IGN);
    auto st = std::make_shared<HumanSeatState>();
    st->settings = settings;
    try {
        st->token = random_hex(16);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    st->turn.seat = settings.side;
    set_routes(st.get());
    HumanSeatState* raw = st.get();
    st->local.start = [raw](PlayerProcess& p) { return start_seat(raw, p); };
    st->local.on_progress = [raw](const GameRecord& r, bool over) { on_progress(raw, r, over); };
    st->local.describe_silence = [raw] {
        std::lock_guard<std::mutex> lock(raw->m);
        return std::string(raw->controller_streams > 0
                               ? "the person's page was open, but no stone was thrown"
                               : "the person's page was closed (or never opened): no stone "
                                 "was thrown");
    };
    st->local.shot_limit = settings.shot_time;
    // Only the shot's limit binds a person: the game's time covers every
    // stone of the longest game at the full limit.
    st->local.time_budget = settings.shot_time * 8 * 64;
    if (settings.port == 0) {
        st->port = st->server.bind_to_any_port("127.0.0.1");
    } else if (st->server.bind_to_port("127.0.0.1", settings.port)) {
        st->port = settings.port;
    } else {
        st->port = -1;
    }
    if (st->port <= 0) {
        error = "cannot listen on 127.0.0.1" +
                (settings.port ? ":" + std::to_string(settings.port) : std::string()) + ": " +
                std::strerror(errno);
        return false;
    }
    auto listened = std::make_shared<std::atomic<bool>>(false);
    st->server_thread = std::thread([raw, listened] {
        raw->server.listen_after_bind();
        *listened = true;
    });
    // A stop before the server runs would be missed, and its thread never end.
    while (!st->server.is_running() && !*listened)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    seat.state = std::move(st);
    return true;
}

std::string seat_address(const HumanSeat& seat) {
    return "http://127.0.0.1:" + std::to_string(seat.state->port) + "/?token=" + seat.state->token;
}

int seat_port(const HumanSeat& seat) {
    return seat.state->port;
}

const LocalSeat* seat_link(const HumanSeat& seat) {
    return &seat.state->local;
}

void close_human_seat(HumanSeat& seat) {
    if (seat.state) seat.state->stop();
}

} // namespace referee
