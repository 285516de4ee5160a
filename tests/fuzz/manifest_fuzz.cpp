// Fuzz target of the launcher's manifest: any bytes end in a manifest or nothing, never in a
// crash; a manifest that is read names only files of the safe shape, three distinct ones, the
// package named for the engine. The same bytes are checked as a signature of themselves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/launcher_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<LauncherManifest> m = LauncherManifest::read(bytes);
    if (m) {
        for (const LauncherManifest::Download* d : {&m->launcher, &m->engine, &m->game}) {
            if (!LauncherManifest::is_safe_name(d->file) || d->size <= 0 ||
                !LauncherManifest::is_hash(d->sha256))
                std::abort();
        }
        if (m->launcher.file == m->engine.file ||
            m->game.file != LauncherManifest::package_for(m->engine.file))
            std::abort();
    }
    LauncherManifest::is_signed(bytes, bytes, std::string(64, 'a'));
    return 0;
}
