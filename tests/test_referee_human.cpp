// A person's seat over its real server: requests without the token are
// refused, the server listens on the loopback address only, and every bad
// throw is answered with an error while the game goes on to its end, the
// good throws in its record as they were sent; a game from a start position
// shows the page its stones and lead, and the program's calls. The seat's
// side is played by this test as the page would; the other side is the
// scripted player.
#include "referee/game/play_game.h"
#include "referee/human/human_seat.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace referee;
using json = nlohmann::json;

namespace {

struct Event {
    std::string name;
    json data;
};

// The seat's event stream as a page reads it, on a thread of its own.
struct EventReader {
    // Guards events, which the reader thread fills while the test thread searches it; the thread
    // handle itself is touched by the test thread alone.
    std::mutex m;
    std::condition_variable cv;
    // Kept in order of arrival and never removed, so a test may ask late, or twice, for an event
    // that has already come.
    std::vector<Event> events;
    std::thread thread;

    // Port and token are copied into the thread, since a caller's temporary string is gone once
    // start returns. The reader itself is captured by pointer, so it must stay in place until the
    // thread is joined.
    void start(int port, const std::string& token) {
        thread = std::thread([this, port, token] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10, 0);
            std::string buffer;
            client.Get("/events?token=" + token, [&](const char* data, size_t n) {
                // Chunks need not end where events do. Bytes gather here until a blank line closes
                // a frame; one chunk may complete several frames, hence the loop, and an
                // unfinished tail waits for the next call.
                buffer.append(data, n);
                size_t at;
                while ((at = buffer.find("\n\n")) != std::string::npos) {
                    std::string frame = buffer.substr(0, at);
                    buffer.erase(0, at + 2);
                    if (frame.rfind("event: ", 0) != 0) continue;
                    size_t nl = frame.find('\n');
                    // "event: " and "\ndata: " are both seven characters long, which gives both
                    // offsets. For "event: turn\ndata: {}" the newline is at 11, so the name is
                    // the 4 characters from 7 and the JSON starts at 18.
                    Event e{frame.substr(7, nl - 7), json::parse(frame.substr(nl + 7))};
                    std::lock_guard<std::mutex> lock(m);
                    events.push_back(std::move(e));
                    cv.notify_all();
                }
                // True tells httplib to go on reading; false would cancel the stream.
                return true;
            });
        });
    }

    // The `count`-th event named `name` (from 1), waited for.
    json wait_for(const std::string& name, int count = 1) {
        std::unique_lock<std::mutex> lock(m);
        json found;
        // The predicate runs once before any waiting, so an event already stored is returned at
        // once. After 20 seconds without a match found is still null, which callers test with
        // is_null.
        cv.wait_for(lock, std::chrono::seconds(20), [&] {
            int seen = 0;
            for (const Event& e : events) {
                // The counter moves only on a matching name, so count is the position among events
                // of that name, not in the whole list.
                if (e.name == name && ++seen == count) {
                    found = e.data;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Looks at what has arrived so far and does not wait: a zero means none yet, not that none
    // will come.
    int count(const std::string& name) {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (const Event& e : events)
            n += e.name == name;
        return n;
    }
};

std::string token_of(const HumanSeat& seat) {
    std::string address = seat_address(seat);
    // Takes everything after the six characters of "token=", so the token has to be the last part
    // of the address.
    return address.substr(address.find("token=") + 6);
}

// Whether a TCP connection to `to` is made within a second.
bool connects(const sockaddr_in& to) {
    // Non-blocking, so that connect returns with EINPROGRESS and poll sets the limit of a second;
    // a blocking connect to an address that drops packets could hang far longer.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool made = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!made && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A refused connection also wakes poll, so a ready socket alone proves nothing; SO_ERROR
        // is zero only when the connection was made. A timeout makes poll return 0 and counts as
        // not connected.
        made = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
               error == 0;
    }
    close(fd);
    return made;
}

struct HumanSeatServer : testing::Test {
    HumanSeat seat;
    void SetUp() override {
        SeatSettings settings;
        settings.side = Side::A;
        settings.shot_time = 20.0;
        std::string error;
        ASSERT_TRUE(open_human_seat(settings, seat, error)) << error;
    }
    // The tests that play a game close the seat themselves before this runs, so close_human_seat
    // has to accept a seat that is already closed.
    void TearDown() override { close_human_seat(seat); }
};

TEST_F(HumanSeatServer, RefusesEveryRequestWithoutItsToken) {
    httplib::Client client("127.0.0.1", seat_port(seat));
    std::string token = token_of(seat);
    std::string wrong = token;
    // Changes one character and keeps the length: a leading 'a' becomes 'b', anything else becomes
    // 'a', so the result can't equal the real token.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // The unknown path is in the list because it too must answer 403, which means the token is
    // checked before the path is looked up.
    for (std::string path : {"/", "/events", "/api/shot", "/api/aim", "/nowhere"}) {
        for (const std::string& query :
             {std::string(), std::string("?token="), "?token=" + wrong}) {
            auto res = path.rfind("/api/", 0) == 0
                           ? client.Post(path + query, R"({"x":1})", "application/json")
                           : client.Get(path + query);
            ASSERT_TRUE(res) << path << query;
            EXPECT_EQ(res->status, 403) << path << query;
        }
    }
    // The right token must open the page, or the refusals above would also pass on a server that
    // refuses everything.
    auto page = client.Get("/?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("id=\"house\""), std::string::npos);
    // Nor may a header carry the wrong token.
    auto header = client.Get("/", {{"X-Seat-Token", wrong}});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->status, 403);
}

TEST_F(HumanSeatServer, ListensOnTheLoopbackAddressOnly) {
    EXPECT_EQ(seat_address(seat).rfind("http://127.0.0.1:", 0), 0u);
    // Every other IPv4 address of the machine refuses the port.
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    int tried = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, in which case ifa_addr is null.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in to = *reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(to.sin_addr.s_addr) >> 24) == 127) continue;
        to.sin_port = htons(static_cast<uint16_t>(seat_port(seat)));
        EXPECT_FALSE(connects(to)) << "reached on " << inet_ntoa(to.sin_addr);
        ++tried;
    }
    freeifaddrs(list);
    // With nothing tried the loop has proved nothing, so the test reports a skip instead of a
    // pass.
    if (tried == 0) GTEST_SKIP() << "this machine has no address but the loopback";
}

TEST_F(HumanSeatServer, BadThrowsAreRefusedAndTheGameGoesOnToItsEnd) {
    EventReader reader;
    reader.start(seat_port(seat), token_of(seat));
    // The hello event gives this page its id. Throws must carry it: another id is answered 403, as
    // one of the bad throws shows.
    std::string page = reader.wait_for("hello").value("page", "");
    ASSERT_FALSE(page.empty());

    GameSetup setup;
    setup.words[1] = {SCRIPTED_PLAYER, "good"};
    setup.names = {"human", "scripted"};
    setup.rules.ends = 1;
    setup.rules.shot_limit = 2.0;
    setup.keep_traces = true;
    setup.seats[0] = seat_link(seat);
    GameRecord record;
    // play_game returns only when the game is over, so it runs beside the test, which acts as the
    // page. The record is written from that thread and may be read only after the join.
    std::thread game([&] { record = play_game(setup, 5); });

    httplib::Client client("127.0.0.1", seat_port(seat));
    std::string token = token_of(seat);
    auto post = [&](const std::string& path, const std::string& body) {
        auto res = client.Post(path + "?token=" + token, body, "application/json");
        // A request that got no answer becomes status 0, which fails the comparison instead of
        // dereferencing an empty result.
        return res ? std::make_pair(res->status, res->body) : std::make_pair(0, std::string());
    };
    // x and spin are pasted in as raw JSON text, not as numbers, so a case can send a quoted
    // string or a number too large to parse.
    auto throw_body = [&](const std::string& side, int shot, const std::string& x,
                          const std::string& spin = "0", const std::string& who = "") {
        return R"({"page":")" + (who.empty() ? page : who) + R"(","side":")" + side +
               R"(","end":0,"shot":)" + std::to_string(shot) + R"(,"x":)" + x +
               R"(,"y":-2.1,"spin":)" + spin + "}";
    };

    // Waits until the first stone is asked for, so each bad throw is judged on its own flaw and
    // not refused for coming before the turn.
    ASSERT_EQ(reader.wait_for("turn").value("shot", -1), 0);
    struct Bad {
        const char* what;
        std::string body;
        int status;
        const char* says;
    };
    // 1e999 overflows a double and already fails in the parser, while 1e30 is a valid number and
    // reaches the check of bounds. The last body is valid JSON after 5000 spaces, so only its
    // length can earn the 413.
    const Bad bad[] = {
        {"not JSON", "BESTSHOT 0 -2.1 0", 400, "not a JSON object"},
        {"x not a number", throw_body("A", 0, R"("0.1")"), 400, "x is not a number"},
        {"x beyond a double", throw_body("A", 0, "1e999"), 400, "not a JSON object"},
        {"x huge", throw_body("A", 0, "1e30"), 400, "beyond its bound"},
        {"spin not 0 or 1", throw_body("A", 0, "0", "2"), 400, "spin"},
        {"the other side's stone", throw_body("B", 0, "0"), 400, "stones of A"},
        {"out of turn", throw_body("A", 5, "0"), 400, "out of turn"},
        {"a page that watches", throw_body("A", 0, "0", "0", "0123"), 403, "only watches"},
        {"a body past the bound", std::string(5000, ' ') + "{}", 413, ""},
    };
    for (const Bad& b : bad) {
        auto [status, body] = post("/api/shot", b.body);
        EXPECT_EQ(status, b.status) << b.what;
        EXPECT_NE(body.find(b.says), std::string::npos) << b.what << ": " << body;
    }
    EXPECT_EQ(reader.count("over"), 0);

    // The good throws: draws straight down the sheet, each asked for by GO;
    // the same throw again is refused, whether the next GO has come or not.
    std::vector<ShotVector> sent;
    // Eight of the end's 16 stones are A's. The first pass gets the same turn event as the wait
    // above, as the bad throws did not use up the turn.
    for (int k = 0; k < 8; ++k) {
        json turn = reader.wait_for("turn", k + 1);
        ASSERT_FALSE(turn.is_null()) << "no turn " << k;
        // Alternating values let the comparison with the record notice throws that were swapped or
        // repeated.
        std::string x = k % 2 ? "-0.03" : "0.041";
        auto [status, body] = post("/api/shot", throw_body("A", turn["shot"], x, "1"));
        ASSERT_EQ(status, 200) << body;
        sent.push_back({std::stof(x), -2.1f, 1, {}});
        auto again = post("/api/shot", throw_body("A", turn["shot"], x, "1"));
        EXPECT_EQ(again.first, 400);
        EXPECT_NE(again.second.find("turn"), std::string::npos) << again.second;
    }
    game.join();
    EXPECT_EQ(record.ended_by, EndedBy::score);
    EXPECT_TRUE(record.faults.empty());
    ASSERT_EQ(record.ends.size(), 1u);
    ASSERT_EQ(record.ends[0].shots.size(), 16u);
    size_t k = 0;
    for (const ShotRecord& s : record.ends[0].shots) {
        // k counts A's shots only, so it steps through sent in the order thrown while the scripted
        // side's shots are passed over.
        if (s.side != Side::A) continue;
        ASSERT_LT(k, sent.size());
        EXPECT_EQ(s.vector.x, sent[k].x);
        EXPECT_EQ(s.vector.y, sent[k].y);
        EXPECT_EQ(s.vector.spin, 1);
        ++k;
    }
    EXPECT_FALSE(reader.wait_for("over").is_null());
    // Closing comes before the join because the reader's request lasts as long as the stream is
    // open.
    close_human_seat(seat);
    reader.thread.join();
}

// A game from a start position against a program that says its calls: the
// seat, told SENDINFO and the lead as any player is, plays on; the page is
// given the position's stones and score, each of the program's shots with
// its call, and the ends' totals counted from the lead.
TEST_F(HumanSeatServer, AStartPositionAndTheProgramsCallsReachThePage) {
    EventReader reader;
    reader.start(seat_port(seat), token_of(seat));
    std::string page = reader.wait_for("hello").value("page", "");
    ASSERT_FALSE(page.empty());

    GameSetup setup;
    setup.words[1] = {SCRIPTED_PLAYER, "info"};
    setup.names = {"human", "scripted"};
    setup.rules.ends = 2;
    setup.rules.shot_limit = 2.0;
    StartPosition start;
    start.end = 1;
    start.score = {0, 2};
    start.hammer = Side::B;
    // Shots count from 0 and B, with the hammer, throws the last one, 15; A therefore has the even
    // shots, 4 to 14, six in all.
    start.shot = 4; // A's stone: the person throws first
    start.stones[0] = {2.375f, 4.88f};
    start.stones[1] = {2.0f, 5.5f};
    start.stones[3] = {2.8f, 6.2f};
    setup.start = start;
    setup.seats[0] = seat_link(seat);
    GameRecord record;
    std::thread game([&] { record = play_game(setup, 7); });

    httplib::Client client("127.0.0.1", seat_port(seat));
    std::string token = token_of(seat);
    json first = reader.wait_for("game");
    ASSERT_TRUE(first.contains("start")) << first.dump();
    EXPECT_EQ(first["start"]["shot"], 4);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(first["start"]["score"], (json{{"A", 0}, {"B", 2}}));
    // 6.2f widened to double is about 6.1999998, so this equality holds only if the page is sent
    // the rounded decimal.
    EXPECT_EQ(first["start"]["stones"][3][1].get<double>(), 6.2);
    for (int k = 0; k < 6; ++k) {
        json turn = reader.wait_for("turn", k + 1);
        ASSERT_FALSE(turn.is_null()) << "no turn " << k;
        EXPECT_EQ(turn["end"], 1);
        EXPECT_EQ(turn["shot"], 4 + 2 * k);
        std::string body = R"({"page":")" + page + R"(","side":"A","end":1,"shot":)" +
                           std::to_string(turn["shot"].get<int>()) +
                           R"(,"x":0.04,"y":-2.1,"spin":0})";
        auto res = client.Post("/api/shot?token=" + token, body, "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }
    game.join();
    EXPECT_EQ(record.ended_by, EndedBy::score);
    EXPECT_TRUE(record.faults.empty());
    json end = reader.wait_for("end");
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(end["total"]["A"], end["score"]["A"]);
    // The lead of 2 is added to B's score for the end: if B scores 1, the total is 3. A started
    // from 0, so its total equals its score.
    EXPECT_EQ(end["total"]["B"].get<int>(), 2 + end["score"]["B"].get<int>());
    for (int k = 1; k <= 12; ++k) {
        // A timeout gives null, and indexing that yields null again, so the assertion below
        // catches it.
        json shot = reader.wait_for("shot", k)["shot"];
        ASSERT_FALSE(shot.is_null()) << "no shot " << k;
        if (shot["side"] == "B") {
            EXPECT_EQ(shot["info"].value("kind", ""), "take-out") << shot.dump();
            // 0.625 is five eighths, exact in binary, so it can be compared without a tolerance.
            EXPECT_EQ(shot["info"].value("win", 0.0), 0.625);
        } else {
            EXPECT_FALSE(shot.contains("info")) << "a person says no call";
        }
    }
    EXPECT_FALSE(reader.wait_for("over").is_null());
    close_human_seat(seat);
    reader.thread.join();
}

} // namespace
