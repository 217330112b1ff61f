// A player that draws every stone into the house, a little beside the tee,
// its spin alternating. It links the simulator library and asks it for the
// draw's release vector; everything else is the protocol: one command a
// line in, one reply out, flushed at once.
#include <curling/curling_simulator.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    int shot = 0;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "ISREADY") {
            std::cout << "READYOK" << std::endl;
        } else if (command == "SETSTATE") {
            words >> shot;
        } else if (command == "GO") {
            ShotTarget target{};
            target.x = 2.375f + (shot % 4 - 1.5f) * 0.3f; // the tee, and beside it
            target.y = 4.88f;
            target.spin = static_cast<uint8_t>(shot % 2);
            ShotVector v{};
            if (!CreateShot(target, &v)) return 1;
            char reply[64];
            std::snprintf(reply, sizeof reply, "BESTSHOT %.6f %.6f %d", v.x, v.y, v.spin);
            std::cout << reply << std::endl;
        }
    }
    return 0;
}
