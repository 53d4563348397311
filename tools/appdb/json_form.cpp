#include "tools/appdb/json_form.h"

// gcc's null-dereference analysis reports paths inside the JSON library's
// own inlined accessors that cannot happen; the rest of the warnings stay.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "appdb_schema.h"
#include "database/app_list.h"
#include "tools/appdb/text_bytes.h"

namespace appdb {

namespace {

using nlohmann::json;

// Appends pieces to out without temporaries: literals, texts of the
// database (as JSON strings) and numbers.
class Out {
 public:
  explicit Out(std::string& out) : out_(out) {}
  Out& operator<<(const char* literal) {
    out_ += literal;
    return *this;
  }
  Out& Text(const char* text) {
    AppendJsonString(out_, text != nullptr ? std::string_view(text) : std::string_view());
    return *this;
  }
  Out& Number(long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out_.append(digits, static_cast<size_t>(end - digits));
    return *this;
  }

 private:
  std::string& out_;
};

void AppendVolume(Out& out, const vol_entry& v) {
  out << "{\"reserved\": ";
  out.Number(v.reserved) << ", \"flags\": ";
  out.Number(v.ref_flags);
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      out << ", \"name\": ";
      out.Text(v.ref_value.text);
      break;
    case VOL_BY_ID:
      out << ", \"id\": ";
      out.Number(v.ref_value.id);
      break;
    case VOL_BY_POSITION:
      out << ", \"server\": ";
      out.Text(v.ref_value.text) << ", \"position\": ";
      out.Number(v.position);
      break;
    default:
      break;
  }
  out << "}";
}

void AppendApplication(Out& out, const app_record& a) {
  out << "    {\n      \"name\": ";
  out.Text(a.name) << ",\n      \"map_type\": ";
  out.Number(a.map_type) << ",\n      \"entry_count\": ";
  out.Number(a.entry_count);
  if (a.map_type == 0 && a.entry_count > 0) {
    out << ",\n      \"volumes\": [\n";
    for (int16_t i = 0; i < a.entry_count; ++i) {
      out << "        ";
      AppendVolume(out, a.volumes[i]);
      out << (i + 1 < a.entry_count ? ",\n" : "\n");
    }
    out << "      ]";
  } else if (a.map_type == 1 && a.entry_count > 0) {
    out << ",\n      \"pairs\": [\n";
    for (int16_t i = 0; i < a.entry_count; ++i) {
      out << "        {\"volume\": ";
      out.Text(a.pairs[i].volume) << ", \"server\": ";
      out.Text(a.pairs[i].server) << "}" << (i + 1 < a.entry_count ? ",\n" : "\n");
    }
    out << "      ]";
  }
  if (a.script != nullptr) {
    out << (a.script_kind == 0 ? ",\n      \"dos_script\": " : ",\n      \"win_command\": ");
    out.Text(a.script);
  }
  if (a.note != nullptr) {
    out << ",\n      \"note\": ";
    out.Text(a.note);
  }
  if (a.kept_chain != nullptr) {
    out << ",\n      \"kept\": [\n";
    for (const kept_record* k = a.kept_chain; k != nullptr; k = k->next_kept) {
      out << "        {\"type\": ";
      out.Number(k->rec_type) << ", \"data\": \"";
      out << HexOf(std::string_view(reinterpret_cast<const char*>(k->data), k->data_length)).c_str()
          << "\"}" << (k->next_kept != nullptr ? ",\n" : "\n");
    }
    out << "      ]";
  }
  out << "\n    }";
}

// "/applications/3/name" from valijson's context ("<root>", "[applications]", "[3]", ...).
std::string PointerOf(const std::vector<std::string>& context) {
  std::string path;
  for (const std::string& part : context) {
    if (part == "<root>") continue;
    std::string name = part;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
      name = name.substr(1, name.size() - 2);
    }
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      name = name.substr(1, name.size() - 2);
    }
    path += "/" + name;
  }
  return path.empty() ? "/" : path;
}

const valijson::Schema& Schema() {
  static const valijson::Schema* schema = [] {
    auto* s = new valijson::Schema;
    const json document = json::parse(kSchemaText);
    valijson::SchemaParser parser;
    valijson::adapters::NlohmannJsonAdapter adapter(document);
    parser.populateSchema(adapter, *s);
    return s;
  }();
  return *schema;
}

// Builds records from a document the schema accepted; every refusal names
// the member's path.
class Builder {
 public:
  bool Fail(const std::string& path, const std::string& why) {
    error_ = path + ": " + why;
    return false;
  }
  const std::string& error() const { return error_; }

  bool TextOf(const json& value, const std::string& path, char*& out) {
    std::string bytes;
    std::string why;
    if (!BytesOfJsonText(value.get_ref<const std::string&>(), bytes, why)) return Fail(path, why);
    // Every text sits in a record of at most 65535 bytes with room for
    // its NUL and, at most, six bytes of the record's own.
    if (bytes.size() > 0xFFFF - 7) return Fail(path, "longer than a database record can hold");
    out = dup_text(bytes.c_str());
    return true;
  }

  bool Volume(const json& v, const std::string& path, vol_entry& entry) {
    entry.reserved = v.value("reserved", uint16_t{0});
    entry.ref_flags = v["flags"].get<uint16_t>();
    const uint16_t kind = vol_kind(entry.ref_flags);
    const char* needed = kind == VOL_BY_NAME ? "name" : kind == VOL_BY_ID ? "id" : "server";
    for (const char* member : {"name", "id", "server", "position"}) {
      const bool belongs = kind == VOL_BY_POSITION ? (std::strcmp(member, "server") == 0 ||
                                                      std::strcmp(member, "position") == 0)
                                                   : kind != 0 && std::strcmp(member, needed) == 0;
      if (v.contains(member) && !belongs) {
        return Fail(path + "/" + member, "not stored for a volume of flags " +
                                             std::to_string(entry.ref_flags) +
                                             " (the lowest of bits 1, 2, 4 decides)");
      }
    }
    if (kind == 0) return true;
    if (!v.contains(needed)) {
      return Fail(path, std::string("a volume of flags ") + std::to_string(entry.ref_flags) +
                            " needs \"" + needed + "\"");
    }
    if (kind == VOL_BY_ID) {
      entry.ref_value.id = v["id"].get<uint32_t>();
      return true;
    }
    if (kind == VOL_BY_POSITION) entry.position = v.value("position", uint16_t{0});
    if (!TextOf(v[needed], path + "/" + needed, entry.ref_value.text)) return false;
    // The loader keeps no more of these than that: a longer text would not
    // come back as written.
    const size_t most = kind == VOL_BY_NAME ? 32 : 16;
    if (std::strlen(entry.ref_value.text) > most) {
      return Fail(path + "/" + needed, "at most " + std::to_string(most) + " characters");
    }
    return true;
  }

  bool Application(const json& j, const std::string& path) {
    auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
    const bool ok = Fill(j, path, *a);
    if (!ok) {
      free_app(a);
      return false;
    }
    insert_app(a);
    return true;
  }

 private:
  bool Fill(const json& j, const std::string& path, app_record& a) {
    if (!TextOf(j["name"], path + "/name", a.name)) return false;
    if (std::strlen(a.name) > 0xFFFF - 3) return Fail(path + "/name", "too long for its record");
    a.map_type = j.value("map_type", uint16_t{0});
    const char* list = a.map_type == 0 ? "volumes" : "pairs";
    for (const char* member : {"volumes", "pairs"}) {
      if (j.contains(member) && (a.map_type > 1 || std::strcmp(member, list) != 0)) {
        return Fail(path + "/" + member, "not stored for map_type " + std::to_string(a.map_type) +
                                             " (volumes go with 0, pairs with 1)");
      }
    }
    const size_t entries = j.contains(list) ? j[list].size() : 0;
    if (a.map_type <= 1) {
      if (entries > 0x7FFF) return Fail(path + "/" + list, "more entries than a count can hold");
      a.entry_count = static_cast<int16_t>(entries);
      // A count below zero has no entries; it is kept as the file had it.
      if (entries == 0 && j.contains("entry_count") && j["entry_count"].get<int>() < 0) {
        a.entry_count = j["entry_count"].get<int16_t>();
      } else if (j.contains("entry_count") && j["entry_count"].get<int>() != a.entry_count) {
        return Fail(path + "/entry_count", "must be the number of " + std::string(list) + " (" +
                                               std::to_string(entries) + ")");
      }
    } else {
      a.entry_count = j.value("entry_count", int16_t{0});
    }
    if (a.map_type == 0) {
      if (a.entry_count > 0) {
        a.volumes = static_cast<vol_entry*>(
            alloc_or_die(static_cast<uint16_t>(a.entry_count), sizeof(vol_entry)));
      }
      for (int16_t i = 0; i < a.entry_count; ++i) {
        // An entry that fails holds no text yet: free_app releases null.
        if (!Volume(j["volumes"][static_cast<size_t>(i)], path + "/volumes/" + std::to_string(i),
                    a.volumes[i])) {
          return false;
        }
      }
    } else if (a.entry_count > 0) {
      a.pairs = static_cast<map_pair*>(
          alloc_or_die(static_cast<uint16_t>(a.entry_count), sizeof(map_pair)));
      for (int16_t i = 0; i < a.entry_count && a.map_type == 1; ++i) {
        const std::string at = path + "/pairs/" + std::to_string(i);
        const json& p = j["pairs"][static_cast<size_t>(i)];
        if (!TextOf(p["volume"], at + "/volume", a.pairs[i].volume)) return false;
        if (!TextOf(p["server"], at + "/server", a.pairs[i].server)) return false;
      }
    }
    if (j.contains("dos_script")) {
      a.script_kind = 0;
      if (!TextOf(j["dos_script"], path + "/dos_script", a.script)) return false;
    } else if (j.contains("win_command")) {
      a.script_kind = 1;
      if (!TextOf(j["win_command"], path + "/win_command", a.script)) return false;
    }
    if (j.contains("note") && !TextOf(j["note"], path + "/note", a.note)) return false;
    if (j.contains("kept")) {
      for (size_t i = 0; i < j["kept"].size(); ++i) {
        const std::string at = path + "/kept/" + std::to_string(i);
        const json& k = j["kept"][i];
        std::string bytes;
        BytesOfHex(k["data"].get_ref<const std::string&>(), bytes);
        if (bytes.size() > 0xFFFF) return Fail(at + "/data", "more than 65535 bytes");
        auto* kept = static_cast<kept_record*>(alloc_or_die(1, sizeof(kept_record)));
        kept->rec_type = k["type"].get<uint16_t>();
        kept->data_length = static_cast<uint16_t>(bytes.size());
        kept->data = static_cast<uint8_t*>(alloc_or_die(kept->data_length, 1));
        std::memcpy(kept->data, bytes.data(), bytes.size());
        keep_record(&a, kept);
      }
    }
    return true;
  }

  std::string error_;
};

}  // namespace

std::string ListAsJson() {
  std::string text;
  text.reserve(static_cast<size_t>(app_count) * 320 + 64);
  Out out(text);
  out << "{\n  \"applications\": [";
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    out << (a == app_list ? "\n" : ",\n");
    AppendApplication(out, *a);
  }
  out << (app_list != nullptr ? "\n  ]\n}\n" : "]\n}\n");
  return text;
}

bool ListFromJson(std::string_view text, std::string& error) {
  json document;
  try {
    document = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error = "not JSON: byte " + std::to_string(e.byte) + ": " + e.what();
    return false;
  }
  valijson::Validator validator;
  valijson::ValidationResults results;
  valijson::adapters::NlohmannJsonAdapter adapter(document);
  if (!validator.validate(Schema(), adapter, &results)) {
    // The deepest error names the member most precisely.
    valijson::ValidationResults::Error e;
    valijson::ValidationResults::Error best;
    while (results.popError(e)) {
      if (e.context.size() >= best.context.size()) best = e;
    }
    error = PointerOf(best.context) + ": " + best.description;
    return false;
  }
  Builder builder;
  const json& apps = document["applications"];
  for (size_t i = 0; i < apps.size(); ++i) {
    if (!builder.Application(apps[i], "/applications/" + std::to_string(i))) {
      error = builder.error();
      while (app_list != nullptr) remove_app(app_list);
      return false;
    }
  }
  return true;
}

}  // namespace appdb
