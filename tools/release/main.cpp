// Makes a release for the launcher's downloads site from this tree: the launcher and the engine
// (packaged builds, this tree's own unless given) under their installed names, the game package
// (data/ and assets/ with every content cache a packaged build reads, made afresh), which the
// launcher also carries at the end of its file, the manifest naming all three, and the
// manifest's Ed25519 signature by the given key.
//   release --out=DIR --key=FILE [--launcher=PATH] [--engine=PATH] [--version=V] [--notes=FILE]
//           [--tree=DIR]   the folder whose data/ and assets/ make the package (this tree)
// The release's version is the tree's data/release.cfg ([release] version), or --version,
// which the package's copy of that file then carries; without one nothing is signed, nor when
// DIR holds a release of that version already. The tree's data/server.cfg must name the
// downloads site ([site] downloads) and the key's public half ([site] manifest_key): the
// launcher it carries could never update otherwise.
//   release --new-key=FILE     writes a new secret key (64 hex digits, mode 0600) and prints
//                              the public key for [site] manifest_key
// The key file holds the secret key as 64 lower-case hex digits; it is read, never printed.
// The package is made in "DIR.making" beside the site folder, a copy of the tree's data/ and
// assets/ that the caches are written into; the tree itself is never written. The programs are
// released without their debug information, which is kept for the operator (never served) in
// "DIR.symbols/V/" beside the site folder as "<program>.debug", each named by its program's
// debug link, so a debugger given that folder reads a player's crash of release V.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/http_client.h"
#include "engine/json.h"
#include "engine/key_file.h"
#include "engine/os.h"
#include "engine/package.h"
#include "engine/process.h"
#include "engine/signature.h"
#include "engine/text.h"
#include "launcher/file_fetch.h"
#include "launcher/launcher_install.h"
#include "launcher/launcher_manifest.h"

namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "release: %s\n", line.c_str());
    return 1;
}

bool option(std::string_view arg, std::string_view name, std::string& value) {
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=')
        return false;
    value = std::string(arg.substr(name.size() + 1));
    return true;
}

engine::Json download(const std::string& file, const std::string& path) {
    engine::Json d = engine::Json::object();
    d.append("file", engine::Json::string(file));
    d.append("size", engine::Json::integer(engine::Files::size(path)));
    d.append("sha256", engine::Json::string(LauncherInstall::sha256_of(path)));
    return d;
}

// Whether `v` is a semantic version: three whole numbers without leading zeros, then
// optionally "-" and dotted identifiers (the pre-release, whose numbers have no leading zeros
// either) and "+" and dotted identifiers (build data).
bool is_version(std::string_view v) {
    // Dotted identifiers of letters, digits and "-"; `count` of them unless 0; numbers without
    // leading zeros when `plain_numbers`, nothing but numbers when `numbers_only`.
    auto identifiers = [](std::string_view part, bool numbers_only, bool plain_numbers,
                          int count) {
        int seen = 0;
        for (;;) {
            const size_t dot = part.find('.');
            const std::string_view id = part.substr(0, dot);
            if (id.empty()) return false;
            const bool digits = id.find_first_not_of("0123456789") == std::string_view::npos;
            if (numbers_only && !digits) return false;
            if (plain_numbers && digits && id.size() > 1 && id[0] == '0') return false;
            for (char c : id)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
            ++seen;
            if (dot == std::string_view::npos) break;
            part.remove_prefix(dot + 1);
        }
        return count == 0 || seen == count;
    };
    const size_t plus = v.find('+');
    if (plus != std::string_view::npos && !identifiers(v.substr(plus + 1), false, false, 0))
        return false;
    v = v.substr(0, plus);
    const size_t dash = v.find('-');
    if (dash != std::string_view::npos && !identifiers(v.substr(dash + 1), false, true, 0))
        return false;
    return identifiers(v.substr(0, dash), true, true, 3);
}

// What in the tree's server configuration would keep the launcher it carries from ever
// updating from the site with the key `public_hex`, or "".
std::string site_problem(const std::string& tree, const std::string& public_hex) {
    const std::string path = engine::Files::join(tree, "data/server.cfg");
    engine::KeyFile config;
    const std::string unreadable = config.load(path);
    if (!unreadable.empty()) return path + " cannot be read (" + unreadable + ")";
    std::string downloads, key;
    config.get_text("site", "downloads", downloads);
    config.get_text("site", "manifest_key", key);
    if (downloads.empty())
        return path + " names no downloads site ([site] downloads): the release's launcher "
                      "would never find an update";
    const std::optional<FileFetch::Address> address = FileFetch::parse_address(downloads);
    if (!address || downloads.back() != '/')
        return path + ": [site] downloads \"" + downloads +
               "\" is not an http:// or https:// address ending in \"/\"";
    if (!engine::HttpClient::private_to(*address))
        return path + ": [site] downloads \"" + downloads +
               "\" is plain http:// to another machine, which the launcher refuses; use https://";
    if (key != public_hex)
        return path + (key.empty() ? std::string(" has no [site] manifest_key")
                                   : " has another [site] manifest_key (" + key + ")") +
               " than the signing key's " + public_hex +
               ": the release's launcher would trust none of its manifests";
    return "";
}

// Copies the tree's data/ and assets/ into `stage` (made anew), makes the shipped caches there,
// writes the release's `version` into its data/release.cfg and packs it into `package`; "" or
// the problem.
std::string make_package(const std::string& tree, const std::string& stage,
                         const std::string& package, const std::string& version) {
    std::error_code error;
    std::filesystem::remove_all(stage, error);
    for (const char* folder : {"data", "assets"}) {
        std::filesystem::create_directories(engine::Files::join(stage, folder), error);
        if (!error)
            std::filesystem::copy(engine::Files::join(tree, folder),
                                  engine::Files::join(stage, folder),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  error);
        if (error)
            return "cannot copy " + engine::Files::join(tree, folder) + " (" + error.message() +
                   ")";
    }
    const std::string release_file = engine::Files::join(stage, engine::Package::RELEASE_FILE);
    engine::KeyFile release;
    if (engine::Files::exists(release_file)) release.load(release_file);
    release.set("release", "version", version);
    const std::string written = release.save(release_file);
    if (!written.empty()) return written;
    const engine::Paths paths(stage, stage);
    const std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    if (!items || !ArtCatalog::write_shipped_world(*items, paths))
        return "the content caches cannot be made (logged above)";
    return engine::Package::write(stage, {"data", "assets"}, package);
}

// Writes `to` (mode 0755), the program at `program` without its debug information and
// symbols, which go to `symbols`, the file its debug link names; "" or the problem.
std::string strip(const std::string& program, const std::string& to, const std::string& symbols) {
    if (!engine::Files::exists(program)) return program + " does not exist";
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{GAME_OBJCOPY, "--only-keep-debug", program, symbols},
          std::vector<std::string>{GAME_OBJCOPY, "--strip-all",
                                   "--add-gnu-debuglink=" + symbols, program, to}}) {
        const engine::ProcessRun run = engine::Process::run(argv);
        if (!run.ok())
            return "cannot take the debug information out of " + program + " (" +
                   (run.started ? engine::Text::trim(run.output) : run.problem) + ")";
    }
    std::error_code error;
    std::filesystem::permissions(to, std::filesystem::perms(0755), error);
    return error ? to + ": " + error.message() : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, key_path, notes_path, new_key;
    std::string launcher = GAME_PACKAGED_LAUNCHER;
    std::string engine_path = GAME_PACKAGED_ENGINE;
    std::string tree = GAME_SOURCE_DIR;
    std::string version;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (option(a, "--out", out) || option(a, "--key", key_path) ||
            option(a, "--launcher", launcher) || option(a, "--engine", engine_path) ||
            option(a, "--version", version) || option(a, "--notes", notes_path) ||
            option(a, "--new-key", new_key) || option(a, "--tree", tree))
            continue;
        return fail("unknown option " + std::string(a));
    }
    if (!new_key.empty()) {
        const std::string secret = engine::Signature::new_secret();
        const std::string problem =
            engine::Files::write_atomic(new_key, engine::Signature::hex(secret) + "\n", 0600);
        if (!problem.empty()) return fail(problem);
        std::printf("%s\n", engine::Signature::hex(engine::Signature::public_of(secret)).c_str());
        return 0;
    }
    if (out.empty() || key_path.empty()) return fail("--out and --key are needed");
    std::string problem;
    engine::FileRead key_file = engine::Files::read_all(key_path);
    if (!key_file.ok) return fail(key_file.error);
    std::optional<std::string> secret =
        engine::Signature::unhex(engine::Text::trim(key_file.bytes), engine::Signature::KEY_BYTES);
    if (!secret) return fail(key_path + " does not hold a key of 64 hex digits");

    if (version.empty()) version = engine::Package::release_version(tree);
    if (version.empty())
        return fail("the tree " + tree + " names no version (" +
                    std::string(engine::Package::RELEASE_FILE) +
                    ", [release] version) and --version gives none; a release is never signed "
                    "without one");
    if (!is_version(version))
        return fail("the version \"" + version +
                    "\" is not a semantic version (such as 1.4.0 or 2.0.0-rc.1)");
    const std::string public_hex =
        engine::Signature::hex(engine::Signature::public_of(*secret));
    problem = site_problem(tree, public_hex);
    if (!problem.empty()) return fail(problem);
    // Two releases of one version would replace each other wherever either is served.
    const engine::FileRead earlier = engine::Files::read_all(engine::Files::join(out, "manifest.json"));
    if (earlier.ok) {
        const std::optional<LauncherManifest> made = LauncherManifest::read(earlier.bytes);
        if (made && LauncherManifest::compare_versions(made->version, version) == 0)
            return fail(out + " holds a release of version " + made->version +
                        " already; raise the version in " + tree + "/" +
                        engine::Package::RELEASE_FILE + " (or give --version) for a new one");
    }

    const std::string launcher_name = LauncherInstall::executable();
    const std::string engine_name = engine::Os::app_name() + "-game";
    const std::string package_name = LauncherManifest::package_for(engine_name);
    problem = engine::Files::make_dirs(out);
    const std::string package = engine::Files::join(out, package_name);
    const std::string stage = engine::Files::absolute(out) + ".making";
    if (problem.empty()) problem = make_package(tree, stage, package, version);
    // The programs as released: stripped, their symbols kept apart.
    const std::string symbols = engine::Files::absolute(out) + ".symbols/" + version;
    const std::string bare_launcher = engine::Files::join(stage, launcher_name);
    const std::string bare_engine = engine::Files::join(stage, engine_name);
    if (problem.empty()) problem = engine::Files::make_dirs(symbols);
    if (problem.empty())
        problem = strip(launcher, bare_launcher,
                        engine::Files::join(symbols, launcher_name + ".debug"));
    if (problem.empty())
        problem = strip(engine_path, bare_engine,
                        engine::Files::join(symbols, engine_name + ".debug"));
    // The launcher carries the package too: its page's theme, texts and server configuration
    // go wherever a player puts it.
    if (problem.empty())
        problem = engine::Package::attach(bare_launcher, package,
                                          engine::Files::join(out, launcher_name));
    if (problem.empty()) {
        const engine::FileRead program = engine::Files::read_all(bare_engine);
        problem = program.ok ? engine::Files::write_atomic(engine::Files::join(out, engine_name),
                                                           program.bytes, 0755)
                             : program.error;
    }
    std::error_code ignored;
    std::filesystem::remove_all(stage, ignored);
    if (!problem.empty()) return fail(problem);

    engine::Json manifest = engine::Json::object();
    manifest.append("version", engine::Json::string(version));
    manifest.append("launcher", download(launcher_name, engine::Files::join(out, launcher_name)));
    manifest.append("engine", download(engine_name, engine::Files::join(out, engine_name)));
    manifest.append("game", download(package_name, engine::Files::join(out, package_name)));
    engine::Json notes = engine::Json::array();
    if (!notes_path.empty()) {
        std::optional<engine::Json> read = engine::Json::load_file(notes_path, &problem);
        if (!read || !read->is_array())
            return fail(notes_path + ": not a list of notes " + problem);
        notes = *read;
    }
    manifest.append("notes", notes);
    const std::string bytes = manifest.dump(2) + "\n";
    if (!LauncherManifest::read(bytes))
        return fail("the manifest made is not one the launcher reads");
    const std::string signature = engine::Signature::hex(engine::Signature::sign(*secret, bytes));
    problem = engine::Files::write_atomic(engine::Files::join(out, "manifest.json"), bytes);
    if (problem.empty())
        problem = engine::Files::write_atomic(engine::Files::join(out, "manifest.json.sig"),
                                              signature + "\n");
    if (!problem.empty()) return fail(problem);
    std::printf("release: %s %s in %s\n", engine::Os::app_name().c_str(), version.c_str(),
                out.c_str());
    return 0;
}
