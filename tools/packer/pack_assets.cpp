// Packs the front end into the executable: reads each file, replaces the build-time
// placeholders (@QV_NAME@) in our own sources, compresses with Brotli and writes a C++ file
// holding the asset table and the scripts the shell places into every page.
//
//   qv-pack-assets --out FILE.cpp
//                  [--define NAME=VALUE]...   placeholder values for our own sources
//                  [--source KEY=PATH]...     our own file (placeholders replaced)
//                  [--asset KEY=PATH]...      a file taken as it is (vendor libraries, glyphs)
//                  [--app-part PATH]...       concatenated, in order, into one private scope: /app.js
//                  [--script NAME=PATH]...    a script the shell injects (with its hash source)
//
// Any missing file, unknown placeholder or duplicate key fails the build.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string key;
  std::string bytes;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "qv-pack-assets: " << message << '\n';
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string fill_placeholders(std::string text, const std::map<std::string, std::string>& defines,
                              const std::string& origin) {
  static const std::regex placeholder("@(QV_[A-Z0-9_]+)@");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
    const auto found = defines.find((*it)[1].str());
    if (found == defines.end()) fail("unknown placeholder " + it->str() + " in " + origin);
    out.append(last, (*it)[0].first);
    out += found->second;
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

std::string brotli(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("brotli compression failed");
  out.resize(size);
  return out;
}

std::string sha256_source(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr))
    fail("sha256 failed");
  unsigned char base64[4 * EVP_MAX_MD_SIZE];
  EVP_EncodeBlock(base64, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

// A C++ string literal holding any bytes: octal escapes for everything but plain characters.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  size_t column = 0;
  for (const unsigned char c : bytes) {
    if (column > 100) {
      out += "\"\n\"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?' && !(c >= '0' && c <= '7')) {
      out += static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
      column += 4;
    }
  }
  return out + "\"";
}

std::pair<std::string, std::string> split_pair(const std::string& arg, const std::string& option) {
  const auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) fail(option + " expects NAME=VALUE, got " + arg);
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path;
  std::map<std::string, std::string> defines;
  std::vector<std::pair<std::string, std::string>> sources, assets, scripts;
  std::vector<std::string> app_parts;

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) fail("missing value after " + option);
    const std::string value = argv[++i];
    if (option == "--out") out_path = value;
    else if (option == "--define") defines.insert(split_pair(value, option));
    else if (option == "--source") sources.push_back(split_pair(value, option));
    else if (option == "--asset") assets.push_back(split_pair(value, option));
    else if (option == "--app-part") app_parts.push_back(value);
    else if (option == "--script") scripts.push_back(split_pair(value, option));
    else fail("unknown option " + option);
  }
  if (out_path.empty()) fail("--out is required");

  std::vector<Entry> table;
  for (const auto& [key, path] : sources) table.push_back({key, fill_placeholders(read_file(path), defines, path)});
  for (const auto& [key, path] : assets) table.push_back({key, read_file(path)});
  if (!app_parts.empty()) {
    // One private scope for all parts; nothing leaks to the window unless a part puts it there.
    std::string app = "(() => {\n'use strict';\n";
    for (const auto& part : app_parts) {
      app += "// ---- " + part.substr(part.rfind('/') + 1) + '\n';
      app += fill_placeholders(read_file(part), defines, part);
      if (app.back() != '\n') app += '\n';
    }
    app += "})();\n";
    table.push_back({"/app.js", std::move(app)});
  }

  std::set<std::string> keys;
  for (const auto& entry : table) {
    if (entry.key.empty() || entry.key[0] != '/') fail("asset key must start with '/': " + entry.key);
    if (!keys.insert(entry.key).second) fail("duplicate asset key " + entry.key);
  }

  std::ostringstream cpp;
  cpp << "// Generated by qv-pack-assets. Do not edit.\n#include \"assets/embedded.h\"\n\n"
         "namespace qv {\nnamespace {\n\n";
  size_t raw_total = 0, packed_total = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string packed = brotli(table[i].bytes);
    raw_total += table[i].bytes.size();
    packed_total += packed.size();
    cpp << "// " << table[i].key << ": " << table[i].bytes.size() << " bytes, " << packed.size()
        << " compressed\nconstexpr char kAsset" << i << "[] =\n" << literal(packed) << ";\n\n";
  }
  cpp << "constexpr EmbeddedAsset kAssets[] = {\n";
  for (size_t i = 0; i < table.size(); ++i)
    cpp << "    {" << literal(table[i].key) << ", {kAsset" << i << ", sizeof kAsset" << i << " - 1}},\n";
  cpp << "};\n\n";

  cpp << "constexpr InjectedScript kScripts[] = {\n";
  for (const auto& [name, path] : scripts) {
    const std::string source = read_file(path);
    cpp << "    {" << literal(name) << ",\n     " << literal(source) << ",\n     "
        << literal(sha256_source(source)) << "},\n";
  }
  if (scripts.empty()) cpp << "    {\"\", \"\", \"\"},\n";
  cpp << "};\n\n}  // namespace\n\n"
         "std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }\n"
         "std::span<const InjectedScript> injected_scripts() { return std::span(kScripts, "
      << scripts.size() << "); }\n\n}  // namespace qv\n";

  // Leave an unchanged file untouched so nothing recompiles needlessly.
  const std::string text = cpp.str();
  {
    std::ifstream existing(out_path, std::ios::binary);
    std::ostringstream old;
    if (existing) old << existing.rdbuf();
    if (existing && old.str() == text) return 0;
  }
  std::ofstream out(out_path, std::ios::binary);
  out << text;
  if (!out.flush()) fail("cannot write " + out_path);
  std::cout << "packed " << table.size() << " assets: " << raw_total << " bytes, " << packed_total
            << " compressed\n";
  return 0;
}
