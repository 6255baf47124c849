#pragma once
// Language files: every text of the game's own windows and messages, addressed by section and
// key (Botones/b1.., Mensajes/m1.., and the captions of the options, log-in and online games
// windows in Opciones, Conectarse and PartidasOnline). The Spanish texts are built in; the file
// Lenguajes\<name>.lng overrides any of them. Texts are UTF-8 in memory with "\n" as the line
// break; a file is read and written in the code page of its Idioma/CharSet.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

struct LanguageText {
  std::string_view section;
  std::string_view key;
  std::string_view text;  // as a language file holds it, without the final "@"
};

// Every text of the game, in file order, with its Spanish default.
std::span<const LanguageText> DefaultLanguageTexts();

// The Windows font character-set number of a CharSet name ("RUSSIAN_CHARSET" -> 204);
// a name that is not known selects DEFAULT_CHARSET (1).
int CharSetNumber(std::string_view name);
// A language file value -> the text: the last character (the "@" that keeps trailing blanks)
// is dropped, each "|" becomes a line break, and the text after each "|" loses its leading
// blanks and is cut to 1000 characters.
std::string FromLngText(std::string_view value);
// The text -> a language file value: each line break becomes "|" with the blanks that start
// the next line dropped, and "@" is appended.
std::string ToLngText(std::string_view text);

class Language {
public:
  static constexpr std::string_view kDefaultName = "Español";

  // `programFolder` holds the Lenguajes folder. Starts with the built-in texts.
  explicit Language(std::string programFolder);

  // Lists Lenguajes\*.lng (names lower-cased, without extension) and selects the one named
  // `configured` (compared in lower case), else the first. Without any language file the list
  // is the single name "Español", whose file is written from the built-in texts.
  const std::vector<std::string>& ListLanguages(std::string_view configured);
  const std::vector<std::string>& Languages() const { return languages_; }
  int LanguageIndex() const { return index_; }
  std::string CurrentName() const;

  // Reads Lenguajes\<name>.lng into the texts; a missing file or key gives the built-in text.
  // False when there was no file to read.
  bool LoadLanguage(std::string_view name);
  // Writes every text (not the Idioma section) into Lenguajes\<name>.lng in that file's code
  // page, keeping its other lines. False when the file could not be written.
  bool SaveLanguage(std::string_view name) const;
  // Switches to Languages()[index]: saves the language in use first, so that its file gains
  // the keys it lacked, then loads the new one. False for an index outside the list.
  bool ChangeLanguage(int index);

  int CharSet() const { return charSet_; }  // font character set of the language (1 = default)
  // The text of a section and key (case-insensitive); empty for a key the game does not have.
  const std::string& Text(std::string_view section, std::string_view key) const;
  const std::string& Button(int n) const;                    // Botones/b<n>
  const std::string& Message(std::string_view key) const { return Text("Mensajes", key); }

  // The flag code (Idioma/Bandera in lower case, "xx" when absent) of a language's file.
  std::string FlagOf(std::string_view name) const;

private:
  // The file of a language; empty for a name that is not a plain file name.
  std::string FilePath(std::string_view name) const;
  void ResetTexts();

  std::string root_;
  std::vector<std::string> languages_;
  int index_ = 0;
  int charSet_ = 1;
  std::vector<std::string> texts_;                      // parallel to DefaultLanguageTexts()
  std::unordered_map<std::string, std::size_t> slots_;  // "section/key" in lower case -> index
};

}  // namespace game
