#include "presentation/world/measure_record.h"

#include <vector>

#include "content/content_copy.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {

// Every file under `folder` (a path under the data root) and the folders themselves, so that a
// model rewritten in place changes the key as much as one added or taken away.
void list_tree(const engine::Paths& paths, const std::string& folder, int depth,
               std::vector<std::string>& out) {
    out.push_back(folder);
    std::vector<engine::DirEntry> entries;
    if (depth > MeasureRecord::MAX_DEPTH ||
        !engine::Files::list(paths.data(folder), entries, nullptr))
        return;
    for (const engine::DirEntry& e : entries) {
        const std::string path = engine::Files::join(folder, e.name);
        if (e.is_dir) {
            list_tree(paths, path, depth + 1, out);
        } else {
            out.push_back(path);
        }
    }
}

std::vector<std::string> sources(const engine::Paths& paths) {
    std::vector<std::string> out;
    list_tree(paths, std::string(MeasureRecord::MODELS), 0, out);
    return out;
}

}  // namespace

MeasureRecord::MeasureRecord(const engine::Paths& paths, std::string_view table)
    : _file(ContentCopy::file_of(paths, DIR, table)),
      _key(ContentCopy::key_of(paths, table, sources(paths))) {
    CopyRead read = ContentCopy::read(_file, FORMAT_VERSION, _key);
    if (!read.ok()) return;  // missing, damaged, outdated or of other sources: measure them all
    const CopyValue* reached = read.record.find("reached");
    if (!reached || reached->kind() != CopyValue::Kind::INTS ||
        reached->as_ints().size() > MAX_LOOK_TYPES) {
        engine::Log::warning(
            engine::Text::format("Measured models: %s holds no list of look types: measuring "
                                 "them all",
                                 _file));
        return;
    }
    _reached.insert(reached->as_ints().begin(), reached->as_ints().end());
}

bool MeasureRecord::keep(const std::set<int>& reached) {
    if (reached == _reached) return true;
    CopyValue record = CopyValue::map();
    record.set("reached", CopyValue::ints(std::vector<int32_t>(reached.begin(), reached.end())));
    if (!ContentCopy::write(_file, FORMAT_VERSION, _key, std::move(record))) return false;
    _reached = reached;
    return true;
}
