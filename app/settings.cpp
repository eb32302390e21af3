// The player's settings file, read with Debian's small INI reader and
// written whole through the platform's file calls.
#include "app/settings.h"

#include <ini.h>

#include <algorithm>
#include <charconv>

namespace app {

namespace {

using platform::FileError;

std::string Problem(FileError error) {
  return error == FileError::kNotOrdinary ? "not an ordinary file" : platform::FileErrorName(error);
}

// One key of the reader: a key given again takes the later value.
int Take(void* user, const char* section, const char* key, const char* value) {
  // A repeated key keeps its first place in the order and only its value changes, so `volume = 40`
  // and later `volume = 60` leave one entry, 60. The search compares section and key exactly, case
  // included.
  auto& file = *static_cast<SettingsFile*>(user);
  for (SettingsFile::Entry& entry : file.entries)
    if (entry.section == section && entry.key == key) {
      entry.value = value;
      return 1;
    }
  file.entries.push_back({section, key, value});
  // A nonzero return tells the reader the line was taken; zero would make it count the line as an
  // error.
  return 1;
}

}  // namespace

// The pointer leads into `entries`: a Set that adds a key can move the entries and leave it
// dangling.
const std::string* SettingsFile::Get(std::string_view key) const {
  for (const Entry& entry : entries)
    if (entry.section == kSettingsSection && entry.key == key) return &entry.value;
  return nullptr;
}

void SettingsFile::Set(std::string_view key, std::string_view value) {
  // With no entry of the section yet, the new key goes to the end of the list.
  auto after = entries.end();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->section != kSettingsSection) continue;
    if (it->key == key) {
      it->value = value;
      return;
    }
    // Nothing is inserted until the loop is over, so this iterator stays valid. With entries
    // quorva/pace, other/x it ends at other/x, and a new key lands between the two.
    after = it + 1;
  }
  entries.insert(after, {std::string(kSettingsSection), std::string(key), std::string(value)});
}

SettingsFile ParseSettings(std::string_view text, std::vector<std::string>& problems) {
  SettingsFile file;
  const std::string whole(text);  // the reader takes a string that ends in a zero
  // The reader would stop at the first zero byte and drop every key after it without a word, so
  // the whole text is refused instead.
  if (whole.find('\0') != std::string::npos) {
    problems.push_back("it holds a zero byte, so it is no text; nothing of it is taken");
    return file;
  }
  // The result is the number of the first line the reader could not take, or 0; good lines after
  // it still reach Take.
  const int line = ini_parse_string(whole.c_str(), Take, &file);
  if (line > 0)
    problems.push_back("line " + std::to_string(line) +
                       " is no [section] and no key = value, and is left out (as are later lines like it)");
  return file;
}

// Sections come in the order they first appear, and one that was split is joined: a/x, b/y, a/z
// gives [a] with x and z, then [b] with y.
std::string FormatSettings(const SettingsFile& file) {
  std::vector<std::string> sections;
  for (const auto& entry : file.entries)
    if (std::find(sections.begin(), sections.end(), entry.section) == sections.end())
      sections.push_back(entry.section);
  std::string text;
  for (const std::string& section : sections) {
    if (!text.empty()) text += '\n';
    // Keys before any heading have an empty section and must come first in the text, or they would
    // be read back as part of the section above them.
    if (!section.empty()) text += "[" + section + "]\n";
    for (const auto& entry : file.entries)
      if (entry.section == section) text += entry.key + " = " + entry.value + "\n";
  }
  return text;
}

// TypedSettings compares with these same words, so changing one also changes what is accepted from
// existing files.
const char* PaceWord(bool brisk) { return brisk ? "brisk" : "classic"; }
const char* PressesWord(bool each) { return each ? "each" : "as-one"; }

Settings TypedSettings(const SettingsFile& file, std::vector<std::string>& problems) {
  Settings settings;
  // A key whose value is one of two words; anything else keeps the default.
  auto either = [&](const char* key, const char* no, const char* yes, bool& into) {
    const std::string* value = file.Get(key);
    if (!value) return;
    if (*value == no || *value == yes) {
      into = *value == yes;
      return;
    }
    // `into` still holds the default here, so `pace = fast` is reported as staying classic.
    problems.push_back(std::string(key) + " = " + *value + " is neither " + no + " nor " + yes + "; it stays " +
                       (into ? yes : no));
  };
  either("pace", PaceWord(false), PaceWord(true), settings.brisk);
  either("presses", PressesWord(false), PressesWord(true), settings.each);
  either("sound", "off", "on", settings.sound);
  either("speech", "off", "on", settings.speech);
  // A key whose value is a whole number from 0 to `most`.
  auto number = [&](const char* key, int most, int& into) {
    const std::string* value = file.Get(key);
    if (!value) return;
    int n = -1;
    const char* end = value->data() + value->size();
    const auto [at, error] = std::from_chars(value->data(), end, n);
    // The whole value must be digits: "50%" stops before its end, "-1" parses but is below 0, and
    // an empty or overflowing value sets `error`.
    if (error == std::errc() && at == end && n >= 0 && n <= most) {
      into = n;
      return;
    }
    problems.push_back(std::string(key) + " = " + *value + " is no whole number from 0 to " + std::to_string(most) +
                       "; it stays " + std::to_string(into));
  };
  number("volume", 100, settings.volume);
  number("keep", kMostKeptSessions, settings.keep);
  return settings;
}

std::string SettingsTitle(const Settings& settings) {
  std::vector<std::string> parts;
  if (settings.brisk) parts.push_back("brisk");
  if (settings.each) parts.push_back("each press");
  // The volume is named only while sound is on: brisk at volume 40 gives "brisk, volume 40", but
  // with sound off just "brisk, sound off".
  if (!settings.sound)
    parts.push_back("sound off");
  else if (settings.volume != 100)
    parts.push_back("volume " + std::to_string(settings.volume));
  std::string title = "Quorva";
  for (std::size_t i = 0; i < parts.size(); ++i) title += (i == 0 ? " \xe2\x80\x94 " : ", ") + parts[i];
  return title;
}

SettingsFile LoadSettingsFile(const platform::Files& files, platform::Folder folder, const std::string& path,
                              std::vector<std::string>& problems) {
  platform::File open;
  FileError error = files.open(folder, path.c_str(), platform::FileAccess::kRead, open);
  if (error == FileError::kFileNotFound || error == FileError::kPathNotFound) return {};
  std::string text;
  // A settings file is a few lines; one of more than this is no settings file.
  constexpr std::size_t kMostBytes = 64 * 1024;
  for (std::uint64_t at = 0; error == FileError::kNone;) {
    char buffer[4096];
    std::size_t got = 0;
    error = files.read(open, at, buffer, sizeof buffer, got);
    if (error != FileError::kNone || got == 0) break;
    text.append(buffer, got);
    at += got;
    // Checked after each piece, so at most one buffer beyond the limit is ever held; exactly 65536
    // bytes still pass.
    if (text.size() > kMostBytes) {
      files.close(open);
      problems.push_back("it cannot be read: longer than " + std::to_string(kMostBytes) +
                         " bytes, no settings file");
      return {};
    }
  }
  // A failed close does not spoil the text already read; it is only tried once more if the file is
  // still open.
  if (open.IsOpen() && files.close(open) != FileError::kNone && open.IsOpen()) files.close(open);
  // A read that fails midway drops the part already read, so settings never come from half a file.
  if (error != FileError::kNone) {
    problems.push_back("it cannot be read: " + Problem(error));
    return {};
  }
  return ParseSettings(text, problems);
}

bool SaveSettingsFile(const platform::Files& files, platform::Folder folder, const std::string& path,
                      const SettingsFile& file, std::string& why) {
  const std::string temporary = path + ".tmp";
  const std::string text = FormatSettings(file);
  platform::File open;
  FileError error = files.open(folder, temporary.c_str(), platform::FileAccess::kReadWriteCreate, open);
  // A longer temporary file left from before would otherwise keep its old tail after the new text.
  if (error == FileError::kNone) error = files.truncate(open, 0);
  std::size_t put = 0;
  if (error == FileError::kNone) error = files.write(open, 0, text.data(), text.size(), put);
  // The bytes are flushed before the rename, so the new name does not get ahead of its contents.
  if (error == FileError::kNone) error = files.flush(open);
  if (open.IsOpen()) {
    const FileError closed = files.close(open);
    if (open.IsOpen()) files.close(open);
    // The earliest failure is the one reported; a failed close counts too, and stops the rename.
    if (error == FileError::kNone) error = closed;
  }
  if (error == FileError::kNone) error = files.rename(temporary.c_str(), path.c_str());
  if (error == FileError::kNone) return true;
  // Until the rename succeeds `path` is untouched, so a failure leaves the old settings in place.
  files.remove(temporary.c_str());
  why = Problem(error);
  return false;
}

}  // namespace app
