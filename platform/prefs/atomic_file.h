#pragma once
// Replaces a file's content so that a reader (or a crash) sees either the old content or the
// new one, never a mix: the text goes to "<file>.tmp" in the same folder, is flushed to disk,
// and is renamed over the file. The folder is created when missing.
//
// Usage:
//   if (!WriteFileAtomically(path, text)) { /* the old file, if any, is untouched */ }

#include <filesystem>
#include <string_view>

namespace chess {

// Answers false (and logs "Could not write file: <path>") when any step fails; the temporary
// file is removed and the old file is left as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace chess
