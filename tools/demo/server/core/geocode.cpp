/*
 * Finds the town that best fits a typed name by comparing folded forms: lower case, without
 * accents, with single spaces between words. fold_name decodes UTF-8 one code point at a time,
 * folds each letter and encodes what has no folding again. geocode does this with umlauts both as
 * "ae" and as "a", ranks every town by where the query occurs, and relies on the order of the list
 * to settle ties.
 */
#include "geocode.hpp"

#include <algorithm>
#include <cstdint>

namespace demo {

namespace {

// The next code point of UTF-8 text; a broken sequence reads as one replacement character.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte in first
  // place gives 0 and counts as broken. The caller must pass i below the size.
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits. For "ä", bytes C3 A4, 0xC3 & 0x1F leaves 3, and 3 << 6 | 0x24
  // gives 0xE4.
  char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only one byte is skipped, so an intact character right after a broken lead byte is still
      // read.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return c;
}

// What a letter of Latin-1 and Latin Extended-A folds to; nullptr when it stays itself.
// The letters that fold alike share a line: a table, kept as one.
// clang-format off
const char* fold_letter(char32_t c, bool umlaut_e) {
  // Capitals are listed too, because fold_name lowers only A to Z itself. umlaut_e affects just ä,
  // ö and ü; "ß" is "ss" either way.
  switch (c) {
    case U'ä': case U'Ä': return umlaut_e ? "ae" : "a";
    case U'ö': case U'Ö': return umlaut_e ? "oe" : "o";
    case U'ü': case U'Ü': return umlaut_e ? "ue" : "u";
    case U'ß': case U'ẞ': return "ss";
    case U'à': case U'á': case U'â': case U'ã': case U'å': case U'ā': case U'ă': case U'ą':
    case U'À': case U'Á': case U'Â': case U'Ã': case U'Å': case U'Ā': case U'Ă': case U'Ą': return "a";
    case U'æ': case U'Æ': return "ae";
    case U'ç': case U'ć': case U'č': case U'Ç': case U'Ć': case U'Č': return "c";
    case U'ď': case U'đ': case U'Ď': case U'Đ': return "d";
    case U'è': case U'é': case U'ê': case U'ë': case U'ē': case U'ė': case U'ę': case U'ě':
    case U'È': case U'É': case U'Ê': case U'Ë': case U'Ē': case U'Ė': case U'Ę': case U'Ě': return "e";
    case U'ì': case U'í': case U'î': case U'ï': case U'Ì': case U'Í': case U'Î': case U'Ï': return "i";
    case U'ł': case U'ľ': case U'ĺ': case U'Ł': case U'Ľ': case U'Ĺ': return "l";
    case U'ñ': case U'ń': case U'ň': case U'Ñ': case U'Ń': case U'Ň': return "n";
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ø': case U'ő':
    case U'Ò': case U'Ó': case U'Ô': case U'Õ': case U'Ø': case U'Ő': return "o";
    case U'œ': case U'Œ': return "oe";
    case U'ř': case U'ŕ': case U'Ř': case U'Ŕ': return "r";
    case U'š': case U'ś': case U'ş': case U'Š': case U'Ś': case U'Ş': return "s";
    case U'ť': case U'ţ': case U'Ť': case U'Ţ': return "t";
    case U'ù': case U'ú': case U'û': case U'ů': case U'ű': case U'Ù': case U'Ú': case U'Û': case U'Ů': case U'Ű': return "u";
    case U'ý': case U'ÿ': case U'Ý': return "y";
    case U'ž': case U'ź': case U'ż': case U'Ž': case U'Ź': case U'Ż': return "z";
    default: return nullptr;
  }
}
// clang-format on

void append_utf8(std::string& out, char32_t c) {
  // The reverse of next_code_point; the replacement character U+FFFD, for one, comes out as the
  // three bytes EF BF BD.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Only ASCII can separate; any code point from 0x80 up counts as part of a word.
bool is_separator(char32_t c) {
  return c < 0x80 && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9');
}

}  // namespace

// "Bad-Köln (Süd)" becomes "bad koeln sued" with umlaut_e and "bad koln sud" without.
std::string fold_name(std::string_view text, bool umlaut_e) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    if (is_separator(c)) {
      // The space is only noted here and written before the next letter, so runs shrink to one and
      // none appears at either end.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    if (const char* folded = fold_letter(c, umlaut_e)) out += folded;
    else if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else append_utf8(out, c);
  }
  return out;
}

// The result points into towns, so it holds only as long as that vector is unchanged. It is
// nullptr when nothing matches or the query has no letters or digits; an empty query would
// otherwise match every name at its start.
const Town* geocode(const std::vector<Town>& towns, std::string_view query) {
  // Ordered from best to worst, so that std::min and < pick the better match.
  enum Rank { start, word, inside, in_display, none };
  const std::string q_e = fold_name(query, true), q_plain = fold_name(query, false);
  if (q_e.empty()) return nullptr;
  const auto rank_in = [](const Town& t, const std::string& q, bool umlaut_e) {
    const std::string name = fold_name(t.name, umlaut_e);
    if (name.starts_with(q)) return start;
    // The space in front demands the beginning of a later word: in "Frankfurt am Main", "main"
    // ranks as word, while "furt" is only inside.
    if (name.find(" " + q) != std::string::npos) return word;
    if (name.find(q) != std::string::npos) return inside;
    if (fold_name(t.anzeige, umlaut_e).find(q) != std::string::npos) return in_display;
    return none;
  };
  const Town* best = nullptr;
  Rank best_rank = none;
  for (const Town& t : towns) {
    // Query and name are always folded the same way. "Koeln" finds "Köln" through the first form,
    // "Koln" through the second.
    const Rank rank = std::min(rank_in(t, q_e, true), rank_in(t, q_plain, false));
    // Only a better rank replaces: of equal ranks the earlier, larger town stays.
    if (rank < best_rank) {
      best = &t;
      best_rank = rank;
      // Nothing ranks above start, so later towns could not replace this one.
      if (rank == start) break;
    }
  }
  return best;
}

}  // namespace demo
