/*
 * Puts a game's pictures on disk in two stages. prepare_picture_targets tests the targets before
 * play and makes their folders; write_game_pictures later derives each file's name from the game
 * or end number, renders the text and hands it to write_whole_file. That second stage makes the
 * diagrams' folder itself but not the page's, so a page whose folder is missing fails unless the
 * first stage ran. Errors are built from the inside out: the inner function writes the path and
 * the reason, its caller puts the option in front.
 */
#include "referee/report/html_svg_files.h"

#include "referee/report/html_replay_page.h"
#include "referee/report/svg_end_diagram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace referee {

namespace {

namespace fs = std::filesystem;

} // namespace

bool write_whole_file(const std::string& path, const std::string& text, std::string& error) {
    std::string temp = path + ".part";
    // The "e" opens the file close-on-exec, so a program started while it is open does not inherit
    // the descriptor.
    FILE* f = std::fopen(temp.c_str(), "we");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is kept at once, since the fclose and remove that follow may overwrite it.
    int saved = errno;
    // fclose comes first in the condition, so the file is closed even after a failed write. It
    // also flushes the buffer, so a full disk may show only here; an earlier error keeps its own
    // errno.
    if (std::fclose(f) != 0 && ok) ok = false, saved = errno;
    // The temporary file is in the same folder as its target, so the rename stays within one file
    // system and replaces an older file in one step.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false, saved = errno;
    if (!ok) {
        std::remove(temp.c_str());
        error = path + ": " + std::strerror(saved);
    }
    return ok;
}

namespace {

// A folder that exists (made when missing) and can be written into.
bool writable_dir(const std::string& dir, bool make, std::string& error) {
    // Two codes, because the later queries overwrite `ec` while the reason the folder could not be
    // made must last until the message.
    std::error_code made, ec;
    if (make) fs::create_directories(dir, made);
    bool is_dir = fs::is_directory(dir, ec);
    if (is_dir && access(dir.c_str(), W_OK) == 0) return true;
    // Each way it fails told apart, so the user knows what to fix.
    if (is_dir) {
        error = dir + ": a folder this user cannot write to";
    } else if (fs::exists(dir, ec)) {
        error = dir + ": not a folder";
    } else if (made) {
        error = dir + ": cannot make the folder (" + made.message() + ")";
    } else {
        error = dir + ": no such folder";
    }
    return false;
}

} // namespace

bool prepare_picture_targets(const PictureTargets& targets, std::string& error) {
    if (!targets.html_path.empty()) {
        fs::path page(targets.html_path);
        std::error_code ec;
        // A path ending in a slash, such as "out/", has an empty filename even when no such folder
        // exists yet.
        if (page.filename().empty() || fs::is_directory(page, ec)) {
            error = "--html " + targets.html_path + ": names a folder, not a file";
            return false;
        }
        // The page is renamed into place: never over a device, a pipe or a
        // socket, which a rename would replace.
        if (fs::exists(page, ec) && !fs::is_regular_file(page, ec)) {
            error = "--html " + targets.html_path + ": not a regular file";
            return false;
        }
        // A bare "replay.html" has no parent path; "." stands for the current folder, as an empty
        // path would not pass as a directory.
        std::string folder = page.parent_path().empty() ? "." : page.parent_path().string();
        if (!writable_dir(folder, true, error)) {
            error = "--html " + targets.html_path + ": " + error;
            return false;
        }
    }
    if (!targets.svg_dir.empty() && !writable_dir(targets.svg_dir, true, error)) {
        error = "--svg " + error;
        return false;
    }
    return true;
}

std::string numbered_html_path(const std::string& path, int game_number) {
    if (game_number <= 1) return path;
    fs::path p(path);
    // Only the last extension is split off: "a.b.html" becomes "a.b-2.html", and "replay" without
    // one becomes "replay-2".
    std::string name =
        p.stem().string() + "-" + std::to_string(game_number) + p.extension().string();
    return (p.parent_path() / name).string();
}

std::string report_html_path(const std::string& path) {
    fs::path p(path);
    return (p.parent_path() / (p.stem().string() + "-report" + p.extension().string())).string();
}

std::string game_svg_dir(const std::string& dir, int game_number, int games) {
    if (games <= 1) return dir;
    return (fs::path(dir) / ("game-" + std::to_string(game_number))).string();
}

std::string end_svg_name(int end_number) {
    char buf[32];
    // Two digits keep the names in playing order when sorted, up to end 99.
    std::snprintf(buf, sizeof buf, "end-%02d.svg", end_number + 1);
    return buf;
}

bool write_game_pictures(const GameRecord& record, const PictureTargets& targets, int game_number,
                         int games, std::vector<std::string>& written, std::string& error) {
    if (!targets.html_path.empty()) {
        std::string path = numbered_html_path(targets.html_path, game_number);
        if (!write_whole_file(path, replay_page(record), error)) {
            error = "--html " + error;
            return false;
        }
        written.push_back(path);
    }
    if (!targets.svg_dir.empty()) {
        std::string dir = game_svg_dir(targets.svg_dir, game_number, games);
        // With several games this is a subfolder of the one checked before play, so it is made
        // here.
        if (!writable_dir(dir, true, error)) {
            error = "--svg " + error;
            return false;
        }
        for (size_t e = 0; e < record.ends.size(); ++e) {
            // An unfinished end gets no file. The name comes from the end's own number, while the
            // diagram is asked for by its index in the record.
            if (!record.ends[e].complete) continue;
            std::string path = (fs::path(dir) / end_svg_name(record.ends[e].number)).string();
            if (!write_whole_file(path, svg_end_diagram(record, e), error)) {
                error = "--svg " + error;
                return false;
            }
            written.push_back(path);
        }
    }
    return true;
}

} // namespace referee
