/*
 * Works out the install folder from the environment and moves an exported program started
 * elsewhere into it. settle() leads through this: it compares the running file with the installed
 * one, copies, records the digest through LauncherFiles, writes the desktop entries and starts the
 * copy. What it needs to know of the process comes in as Surroundings. The command line options
 * are parsed separately into a LauncherOptions, which carries a bad option as text.
 */
#include "launcher/launcher_install.h"

#include <cstdio>
#include <cstdlib>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/process.h"

namespace {

// An unset variable and an empty one both give "", and callers treat them alike.
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the default under HOME is used.
std::string data_home() {
    std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    return engine::Files::join(environment("HOME"), ".local/share");
}

// A text value of a desktop entry: backslashes doubled, line breaks spelled out.
std::string entry_value(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string LauncherInstall::folder() {
    std::string local = environment(std::string(FOLDER_VARIABLE).c_str());
    // Backslashes become slashes before the join, so "C:\Data" gives "C:/Data".
    if (!local.empty()) {
        for (char& c : local)
            if (c == '\\') c = '/';
        return engine::Files::join(local, engine::Os::app_name());
    }
    return engine::Files::join(data_home(), engine::Os::app_name() + "-launcher");
}

std::string LauncherInstall::executable() {
    return engine::Os::app_name();
}

// Without the test for "", two paths that cannot be resolved would count as the same file.
bool LauncherInstall::same_file(const std::string& a, const std::string& b) {
    const std::string ra = engine::Files::real_path(a);
    return !ra.empty() && ra == engine::Files::real_path(b);
}

LauncherInstall::Surroundings LauncherInstall::Surroundings::of_this_process() {
    Surroundings s;
    s.exported = engine::Os::has_feature(EXPORTED_FEATURE);
    s.running = engine::Os::executable_path();
    s.shortcut_folders = LauncherInstall::shortcut_folders();
    s.start = [](const std::string& path, const engine::CommandLine& line) {
        return LauncherInstall::start(path, line);
    };
    return s;
}

bool LauncherInstall::settle(LauncherFiles& files, const engine::CommandLine& line,
                             const Surroundings& around) {
    if (!around.exported) return true;
    const std::string& running = around.running;
    const std::string installed = files.path(executable());
    if (running.empty() || same_file(running, installed)) return true;
    // A running program cannot be written over: the copy goes to a temporary file in the
    // folder and is renamed into place.
    engine::FileRead self = engine::Files::read_all(running);
    // One string carries the failure of either the read or the write. On failure this process goes
    // on from where it is, and nothing is recorded or started.
    std::string problem =
        self.ok ? engine::Files::write_atomic(installed, self.bytes, 0755) : self.error;
    if (!problem.empty()) {
        engine::Log::error("Launcher: cannot copy itself to " + installed + " (" +
                           engine::Files::reason_of(problem) + ")");
        return true;
    }
    // The digest is taken from the file as written, not from the bytes in memory. A failed record
    // or shortcut is logged by the call itself and does not stop the copy from being started.
    files.record(executable(), sha256_of(installed));
    make_shortcuts(installed, files.folder(), around.shortcut_folders);
    return !(around.start && around.start(installed, line));
}

// Engine options {a} and user options {b} give "path a -- b"; with no user options the "--" is
// left out.
bool LauncherInstall::start(const std::string& path, const engine::CommandLine& line) {
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), line.engine_args.begin(), line.engine_args.end());
    if (!line.user_args.empty()) {
        argv.push_back("--");
        argv.insert(argv.end(), line.user_args.begin(), line.user_args.end());
    }
    const std::string problem = engine::Process::start(argv);
    if (problem.empty()) return true;
    engine::Log::error("Launcher: cannot start " + path);
    return false;
}

std::string LauncherInstall::sha256_of(const std::string& file) {
    return LauncherFiles::sha256_of(file);
}

std::string LauncherInstall::exec_quoted(std::string_view path) {
    // The Desktop Entry rules: the argument in double quotes with ", `, $ and \ escaped by a
    // backslash, "%" doubled; the value's own escaping (backslashes doubled) comes on top.
    std::string quoted = "\"";
    // A "$" becomes "\$" here and "\\$" after entry_value(); a backslash in the path ends up as
    // four. Doing the two passes in the other order would give a different text.
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return entry_value(quoted);
}

std::string LauncherInstall::desktop_entry(const std::string& target, const std::string& folder) {
    return "[Desktop Entry]\nType=Application\nName=" +
           entry_value(engine::Os::app_display_name()) + "\nExec=" + exec_quoted(target) +
           "\nPath=" + entry_value(folder) + "\nTerminal=false\nCategories=Game;\n";
}

// The applications folder is listed even when missing, as make_shortcuts() creates it; a desktop
// folder is listed only if it exists.
std::vector<std::string> LauncherInstall::shortcut_folders() {
    std::vector<std::string> out = {engine::Files::join(data_home(), "applications")};
    std::string desktop = environment("XDG_DESKTOP_DIR");
    if (desktop.empty() && !environment("HOME").empty())
        desktop = engine::Files::join(environment("HOME"), "Desktop");
    if (!desktop.empty() && engine::Files::is_dir(desktop)) out.push_back(desktop);
    return out;
}

// A place that fails does not stop the others; the result is false if any failed, with the reasons
// joined by "; ".
bool LauncherInstall::make_shortcuts(const std::string& target, const std::string& folder,
                                     const std::vector<std::string>& places) {
    const std::string entry = desktop_entry(target, folder);
    std::string problems;
    for (const std::string& place : places) {
        std::string problem = engine::Files::make_dirs(place);
        if (problem.empty())
            problem = engine::Files::write_atomic(
                engine::Files::join(place, engine::Os::app_name() + ".desktop"), entry, 0755);
        if (!problem.empty()) problems += (problems.empty() ? "" : "; ") + problem;
    }
    if (problems.empty()) return true;
    engine::Log::error("Launcher: the shortcuts were not made: " + problems);
    return false;
}

LauncherOptions LauncherOptions::parse(const std::vector<std::string>& args) {
    static const char* STAGES[] = {"checking", "fetching", "ready", "failed"};
    LauncherOptions o;
    for (const std::string& arg : args) {
        // Splits at the first "=", so "--screenshot=a=b.png" has the value "a=b.png". Without "=",
        // the whole argument is the name and the value is "".
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "--downloads") {
            o.has_downloads = true;
            o.downloads = value;
        } else if (name == "--screenshot") {
            o.screenshot = value;
        } else if (arg == "--play-when-ready") {
            // Compares the whole argument, so "--play-when-ready=1" is an unknown option.
            o.play_when_ready = true;
        } else if (name == "--screenshot-when") {
            int found = -1;
            // The index found is the stage, so "ready" gives 2. The order and count of STAGES must
            // stay in step with STAGE_NAMES and this bound.
            for (int i = 0; i < 4; ++i)
                if (value == STAGES[i]) found = i;
            if (found < 0) {
                o.problem = std::string("Launcher: --screenshot-when takes ") + STAGE_NAMES +
                            ", not '" + value + "'";
                return o;
            }
            o.screenshot_stage = found;
        } else {
            // Parsing stops at the first bad option with the earlier ones already set, so a caller
            // has to look at problem first.
            o.problem = "Launcher: unknown option " + arg;
            return o;
        }
    }
    return o;
}
