// appdb load checks docs/appdb.schema.json's rules itself, in its one pass
// over the text. These tests hold that checker against a JSON Schema
// validator (valijson) given the schema file, over a table of valid and
// broken documents and over the fuzz corpus: both must refuse the same
// documents, and load's message must be the validator's error at the
// deepest member (of those, the last it reports), after that member's
// JSON pointer. Text that is not JSON must be refused with nlohmann's own
// description of the fault.

// gcc's null-dereference analysis reports paths inside the JSON library's
// own inlined accessors that cannot happen; the rest of the warnings stay.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>
#include <vector>

#include "appdb_schema.h"
#include "database/app_list.h"
#include "platform/program_state.h"
#include "tests/tools/appdb_run.h"
#include "tools/appdb/json_form.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the validator makes of a document.
struct Verdict {
  // The default is the passing verdict, so Validate can return an untouched Verdict when the
  // validator finds no fault; every other way out has to set kind first.
  enum Kind { kNotJson, kBreaksSchema, kFollowsSchema } kind = kFollowsSchema;
  // Empty for a number beyond a double's range as well as for a document that passes.
  // ExpectAgreement relies on that: an empty message beside kNotJson means there is no exact text
  // to compare.
  std::string message;  // for kNotJson from a parse error, and kBreaksSchema
};

// "/applications/3/name" from valijson's context ("<root>", "[applications]", "[3]", ...).
std::string PointerOf(const std::vector<std::string>& context) {
  // Each part of the context adds a slash and a name: "<root>", "[applications]", "[3]", "[name]"
  // gives "", "/applications", "/applications/3" and then "/applications/3/name".
  std::string path;
  for (const std::string& part : context) {
    if (part == "<root>") continue;
    std::string name = part;
    // The size test comes first because front() and back() need a character to look at, and size()
    // - 2 would wrap round on a shorter string. With "[3]" the size is 3, so one character from
    // index 1 is kept. A part without brackets goes into the path as it stands.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
      name = name.substr(1, name.size() - 2);
    }
    path += "/" + name;
  }
  // A fault of the document itself has only "<root>" as its context and leaves the path empty. It
  // is reported at "/", so for a document such as [] load's message has to begin with "/: ".
  return path.empty() ? "/" : path;
}

// The schema is parsed at the first call and shared by every later one, which matters because
// Validate runs for each row of the table and for each cut of each corpus file. It is never
// deleted, so the reference stays good until the program ends.
const valijson::Schema& Schema() {
  static const valijson::Schema* schema = [] {
    auto* s = new valijson::Schema;
    const json document = json::parse(kSchemaText);
    valijson::SchemaParser parser;
    // The adapter refers to document and does not copy it, so document has to be declared before
    // it and outlive it. Both are gone when the lambda returns; only s is kept.
    valijson::adapters::NlohmannJsonAdapter adapter(document);
    parser.populateSchema(adapter, *s);
    return s;
  }();
  return *schema;
}

// valijson reads every integer as a signed 64-bit one, so an integer
// above 2^63-1 would wrap to a negative number (18446744073709551615 to
// -1, which entry_count allows). Every maximum of the schema is far below
// 2^63-1: that number breaks each rule just as the larger one does.
void ClampHugeIntegers(json& value) {
  // The limit is held as an unsigned number so that the comparison below is between two unsigned
  // values.
  constexpr auto kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The library stores an integer without a minus sign as unsigned and a negative one as signed,
  // so the type test keeps get<uint64_t>() away from negatives. 9223372036854775808 becomes
  // 9223372036854775807 here. 18446744073709551616 does not fit 64 bits, has already been parsed
  // as a double, and is left alone.
  if (value.is_number_unsigned() && value.get<uint64_t>() > kMost) {
    value = std::numeric_limits<int64_t>::max();
  }
  // Without this test the recursion would not end: iterating over a plain number or string in this
  // library yields one element, the value itself. For an object the loop visits the members'
  // values, and it takes them by reference so that the change lands in the document itself.
  if (value.is_structured()) {
    for (json& item : value) ClampHugeIntegers(item);
  }
}

// Works in stages, and the first that fails decides the kind: parse the text, bring huge integers
// into range, run the validator, then pick one of its errors. The message is built in the form
// load uses, so that ExpectAgreement can compare the two strings whole.
Verdict Validate(const std::string& text) {
  Verdict v;
  json document;
  try {
    // Where a member is given twice the parser keeps the last value, so the validator never sees
    // the first. That is why the table accepts a list given twice with only the first broken, and
    // load has to forget the first one's fault in the same way.
    document = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    v.kind = Verdict::kNotJson;
    // Load's error has to equal this whole string, so both the byte count and the library's own
    // wording in what() are part of what is tested.
    v.message = "not JSON: byte " + std::to_string(e.byte) + ": " + e.what();
    return v;
  } catch (const json::out_of_range&) {
    // For example 1e400. This exception is not a parse_error and carries no byte position, so no
    // message is made.
    v.kind = Verdict::kNotJson;  // a number beyond a double's range
    return v;
  }
  // This has to come before validation, since the adapter below reads document in place.
  ClampHugeIntegers(document);
  valijson::Validator validator;
  valijson::ValidationResults results;
  valijson::adapters::NlohmannJsonAdapter adapter(document);
  // Given a results object, the validator goes on after the first error and collects the others,
  // which the choice below depends on.
  if (validator.validate(Schema(), adapter, &results)) return v;
  valijson::ValidationResults::Error e;
  valijson::ValidationResults::Error best;
  while (results.popError(e)) {
    // The first error is always taken, because best starts with an empty context; after that >=
    // lets a later error of equal depth replace an earlier one. With names 5 and 6 in two
    // applications both contexts have four parts, so /applications/1/name wins. With a bad name
    // and a bad flags in a volume, the flags error has six parts against four and wins even if
    // another name error follows it.
    if (e.context.size() >= best.context.size()) best = e;
  }
  v.kind = Verdict::kBreaksSchema;
  v.message = PointerOf(best.context) + ": " + best.description;
  return v;
}

// What load did with a text: whether it was accepted, and the message it gave. The list's contents
// are not kept or compared.
struct Loaded {
  bool built = false;
  std::string error;
};

// The program state is reset on both sides of the load, so that each document starts from the same
// state and leaves nothing behind for the next one or for another test. The result holds its own
// copy of the message, so the second reset does not touch it.
Loaded Load(const std::string& text) {
  pc::ResetProgramState();
  Loaded l;
  l.built = appdb::ListFromJson(text, l.error);
  pc::ResetProgramState();
  return l;
}

// Holds load against the validator on text; where the validator finds no
// fault, load may still refuse a value the database cannot hold, but not
// as a fault of the schema's.
void ExpectAgreement(const std::string& what, const std::string& text) {
  // The validator's verdict selects the checks, and load is judged only against that. The checks
  // are EXPECTs, so one disagreement does not hide those after it; what names the document in each
  // failure.
  const Verdict v = Validate(text);
  const Loaded l = Load(text);
  switch (v.kind) {
    case Verdict::kNotJson:
      EXPECT_FALSE(l.built) << what;
      if (v.message.empty()) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The byte number and the description after it are left open.
        EXPECT_EQ(l.error.rfind("not JSON: byte ", 0), 0U) << what << ": " << l.error;
      } else {
        EXPECT_EQ(l.error, v.message) << what;
      }
      break;
    case Verdict::kBreaksSchema:
      EXPECT_FALSE(l.built) << what;
      EXPECT_EQ(l.error, v.message) << what;
      break;
    case Verdict::kFollowsSchema:
      // A refusal is allowed here, for instance of a name holding U+0000, which the schema lets
      // through. The message must then neither begin as a JSON fault nor contain "constraint", the
      // word taken here as the mark of a schema error.
      if (!l.built) {
        EXPECT_EQ(l.error.rfind("not JSON", 0), std::string::npos) << what << ": " << l.error;
        EXPECT_EQ(l.error.find("constraint"), std::string::npos) << what << ": " << l.error;
      }
      break;
  }
}

// Documents, each a line of JSON inside an application list unless it
// starts the document itself.
std::string Apps(const std::string& items) { return "{\"applications\": [" + items + "]}"; }

// Each row is checked in two steps: first that the validator's verdict is the one the row states,
// then that load agrees with the validator. The rows hold no messages, because the expected text
// comes from the validator.
TEST(AppdbSchema, LoadRefusesWhatTheSchemaRefusesWithTheValidatorsMessage) {
  struct Case {
    const char* what;
    // A std::string and not a C string, because one row has a NUL inside its text. That row gives
    // the length 15 explicitly; counted as a C string it would end after 11 characters.
    std::string text;
    Verdict::Kind expected;
  };
  const Verdict::Kind ok = Verdict::kFollowsSchema;
  const Verdict::Kind bad = Verdict::kBreaksSchema;
  const Verdict::Kind not_json = Verdict::kNotJson;
  const std::vector<Case> cases = {
      // The document and its list.
      {"an empty list", Apps(""), ok},
      {"a list, blanks everywhere", " \t\r\n{ \"applications\" : [ ] } \n", ok},
      {"a byte-order mark first", "\xEF\xBB\xBF" + Apps(""), ok},
      {"an array", "[]", bad},
      {"a number", "5", bad},
      {"a string", "\"applications\"", bad},
      {"null", "null", bad},
      {"no list", "{}", bad},
      {"another member and no list", "{\"x\": 2, \"a\": 1}", bad},
      {"another member beside the list", "{\"applications\": [], \"zz\": {\"a\": [1, {}]}}", bad},
      {"the list not an array", "{\"applications\": {}}", bad},
      {"the list a string", "{\"applications\": \"x\"}", bad},
      {"an application not an object", Apps("1"), bad},
      {"applications not objects", Apps("[], null, true"), bad},
      {"the list given twice, the first broken",
       "{\"applications\": [{}], \"applications\": [{\"name\": \"a\"}]}", ok},
      {"the list given twice, the second broken",
       "{\"applications\": [{\"name\": \"a\"}], \"applications\": [{}]}", bad},
      // An application's members.
      {"every member",
       Apps(
           R"({"name": "a", "map_type": 0, "entry_count": 1, "volumes": [{"flags": 1, "name": "V"}], "dos_script": "x", "note": "n", "kept": [{"type": 12, "data": "00ff"}]})"),
       ok},
      {"no name", Apps("{}"), bad},
      {"a name not a string", Apps(R"({"name": 5})"), bad},
      {"names not strings in two applications", Apps(R"({"name": 5}, {"name": 6})"), bad},
      {"a name spelled with escapes", Apps(R"({"na\u006de": "a"})"), ok},
      {"a member of no such name", Apps(R"({"name": "a", "colour": 1})"), bad},
      {"two members of no such name", Apps(R"({"zz": 1, "aa": 2, "name": "a"})"), bad},
      {"unknown members, no name, both scripts",
       Apps(R"({"zz": 1, "aa": 2, "dos_script": "", "win_command": ""})"), bad},
      {"both scripts", Apps(R"({"name": "a", "dos_script": "", "win_command": ""})"), bad},
      {"both scripts, one not a string",
       Apps(R"({"name": "a", "dos_script": 1, "win_command": ""})"), bad},
      {"a name given twice, the last a string", Apps(R"({"name": 5, "name": "a"})"), ok},
      {"a name given twice, the last a number", Apps(R"({"name": "a", "name": 5})"), bad},
      {"map_type 65535", Apps(R"({"name": "a", "map_type": 65535})"), ok},
      {"map_type 65536", Apps(R"({"name": "a", "map_type": 65536})"), bad},
      {"map_type -1", Apps(R"({"name": "a", "map_type": -1})"), bad},
      {"map_type -0", Apps(R"({"name": "a", "map_type": -0})"), ok},
      {"map_type 1.0", Apps(R"({"name": "a", "map_type": 1.0})"), bad},
      {"map_type 1e0", Apps(R"({"name": "a", "map_type": 1e0})"), bad},
      {"map_type 70000.5", Apps(R"({"name": "a", "map_type": 70000.5})"), bad},
      {"map_type -1.5", Apps(R"({"name": "a", "map_type": -1.5})"), bad},
      {"map_type beyond 64 bits", Apps(R"({"name": "a", "map_type": 18446744073709551616})"), bad},
      {"map_type at 64 bits", Apps(R"({"name": "a", "map_type": 18446744073709551615})"), bad},
      {"map_type below 64 bits", Apps(R"({"name": "a", "map_type": -9223372036854775809})"), bad},
      {"map_type a string", Apps(R"({"name": "a", "map_type": "0"})"), bad},
      {"entry_count -32768", Apps(R"({"name": "a", "entry_count": -32768})"), ok},
      {"entry_count -32769", Apps(R"({"name": "a", "entry_count": -32769})"), bad},
      {"entry_count 32768", Apps(R"({"name": "a", "entry_count": 32768})"), bad},
      {"entry_count 2^64-1", Apps(R"({"name": "a", "entry_count": 18446744073709551615})"), bad},
      {"an ID of 2^63",
       Apps(R"({"name": "a", "volumes": [{"flags": 2, "id": 9223372036854775808}]})"), bad},
      {"entry_count and map_type out of range",
       Apps(R"({"name": "a", "entry_count": -40000, "map_type": -1})"), bad},
      {"volumes not an array", Apps(R"({"name": "a", "volumes": 5})"), bad},
      {"three lists of the wrong type",
       Apps(R"({"name": "a", "volumes": 5, "pairs": {}, "kept": "x"})"), bad},
      {"a script not a string", Apps(R"({"name": "a", "win_command": []})"), bad},
      {"a note not a string", Apps(R"({"name": "a", "note": null})"), bad},
      // Volumes.
      {"a volume not an object", Apps(R"({"name": "a", "volumes": ["V"]})"), bad},
      {"a volume without flags", Apps(R"({"name": "a", "volumes": [{"name": "V"}]})"), bad},
      {"a volume's flags too large", Apps(R"({"name": "a", "volumes": [{"flags": 70000}]})"), bad},
      {"a volume's flags 1.5", Apps(R"({"name": "a", "volumes": [{"flags": 1.5}]})"), bad},
      {"a volume's flags too large, an unknown member",
       Apps(R"({"name": "a", "volumes": [{"flags": 70000.5, "b": 1}]})"), bad},
      {"a volume by ID",
       Apps(R"({"name": "a", "volumes": [{"flags": 2, "id": 4294967295, "reserved": 65535}]})"),
       ok},
      {"a volume's ID too large",
       Apps(R"({"name": "a", "volumes": [{"flags": 2, "id": 4294967296}]})"), bad},
      {"a volume's ID and position wrong",
       Apps(R"({"name": "a", "volumes": [{"flags": 1, "id": -1, "position": 1e2}]})"), bad},
      {"a volume's reserved word too large",
       Apps(R"({"name": "a", "volumes": [{"flags": 1, "name": "V", "reserved": 65536}]})"), bad},
      {"a volume's server not a string",
       Apps(R"({"name": "a", "volumes": [{"flags": 4, "server": 1, "position": 2}]})"), bad},
      {"a volume by position",
       Apps(R"({"name": "a", "volumes": [{"flags": 4, "server": "S", "position": 2}]})"), ok},
      {"errors at two depths", Apps(R"({"name": 1, "volumes": [{"flags": -1}]}, {"name": 2})"),
       bad},
      {"errors in two volumes",
       Apps(R"({"name": "a", "volumes": [{"flags": -1}, {"flags": 1, "name": 2}]})"), bad},
      {"errors in two volumes of two applications",
       Apps(
           R"({"name": "a", "volumes": [{"flags": -1}, {}]}, {"name": "b", "volumes": [{"flags": "x"}]})"),
       bad},
      {"volumes given twice, the first broken",
       Apps(R"({"name": "a", "volumes": [{"flags": -1}], "volumes": [{"flags": 0}]})"), ok},
      // Pairs.
      {"a pair",
       Apps(R"({"name": "a", "map_type": 1, "pairs": [{"volume": "SYS", "server": "FS"}]})"), ok},
      {"an empty pair", Apps(R"({"name": "a", "pairs": [{}]})"), bad},
      {"a pair without a server", Apps(R"({"name": "a", "pairs": [{"volume": "SYS"}]})"), bad},
      {"a pair without a volume", Apps(R"({"name": "a", "pairs": [{"server": "FS"}]})"), bad},
      {"a pair with more",
       Apps(R"({"name": "a", "pairs": [{"volume": "SYS", "server": "FS", "x": 1}]})"), bad},
      {"a pair not an object", Apps(R"({"name": "a", "pairs": [[]]})"), bad},
      {"a pair's volume not a string",
       Apps(R"({"name": "a", "pairs": [{"volume": 1, "server": "FS"}]})"), bad},
      // Kept records.
      {"kept records of type 1, 10 and 65535",
       Apps(
           R"({"name": "a", "kept": [{"type": 1, "data": "00"}, {"type": 10, "data": "AbCd"}, {"type": 65535, "data": "0000"}]})"),
       ok},
      {"a kept record of type 5", Apps(R"({"name": "a", "kept": [{"type": 5, "data": "00"}]})"),
       bad},
      {"a kept record of type 0", Apps(R"({"name": "a", "kept": [{"type": 0, "data": "00"}]})"),
       bad},
      {"a kept record of type 65536",
       Apps(R"({"name": "a", "kept": [{"type": 65536, "data": "00"}]})"), bad},
      {"a kept record of type 1.0", Apps(R"({"name": "a", "kept": [{"type": 1.0, "data": "00"}]})"),
       bad},
      {"a kept record of type -1", Apps(R"({"name": "a", "kept": [{"type": -1, "data": "00"}]})"),
       bad},
      {"a kept record of type \"x\", data 1",
       Apps(R"({"name": "a", "kept": [{"type": "x", "data": 1}]})"), bad},
      {"a kept record of odd data", Apps(R"({"name": "a", "kept": [{"type": 12, "data": "0"}]})"),
       bad},
      {"a kept record of no data", Apps(R"({"name": "a", "kept": [{"type": 12, "data": ""}]})"),
       bad},
      {"a kept record of data not hexadecimal",
       Apps(R"({"name": "a", "kept": [{"type": 1.0, "data": "0g"}]})"), bad},
      {"a kept record's data escaped",
       Apps(R"({"name": "a", "kept": [{"type": 12, "data": "\u0030\u0041"}]})"), ok},
      {"a kept record's data and a line end",
       Apps(R"({"name": "a", "kept": [{"type": 12, "data": "00\n"}]})"), bad},
      {"a kept record of nothing", Apps(R"({"name": "a", "kept": [{}]})"), bad},
      {"a kept record of something else", Apps(R"({"name": "a", "kept": [{"q": 1}]})"), bad},
      {"a kept record without data", Apps(R"({"name": "a", "kept": [{"type": 12}]})"), bad},
      {"a kept record not an object", Apps(R"({"name": "a", "kept": [1]})"), bad},
      // Texts the schema lets through; load decides on their bytes.
      {"a text of every escape", Apps(R"({"name": "\"\\\/\b\f\n\r\t\u0041\u00e9"})"), ok},
      {"a text of a character beyond code page 437", Apps(R"({"name": "\u263A"})"), ok},
      {"a text of a surrogate pair", Apps(R"({"name": "\ud83d\ude00"})"), ok},
      {"a text holding U+0000", Apps(R"({"name": "a\u0000"})"), ok},
      {"a text in UTF-8", Apps("{\"name\": \"\xC3\xA9\xE2\x96\x91\"}"), ok},
      // Not JSON.
      {"nothing", "", not_json},
      {"blanks", "  \n", not_json},
      {"an open list", "{\"applications\": [", not_json},
      {"a comma too many", Apps("{\"name\": \"a\"},"), not_json},
      {"a comment", "{\"applications\": [] /* */}", not_json},
      {"single quotes", "{'applications': []}", not_json},
      {"a second document", Apps("") + " {}", not_json},
      {"a leading zero", Apps(R"({"name": "a", "map_type": 01})"), not_json},
      {"a bare minus", Apps(R"({"name": "a", "map_type": -})"), not_json},
      {"a point and no digits", Apps(R"({"name": "a", "map_type": 1.})"), not_json},
      {"an exponent and no digits", Apps(R"({"name": "a", "map_type": 1e})"), not_json},
      {"a number beyond a double", Apps(R"({"name": "a", "map_type": 1e400})"), not_json},
      {"a number below a double's least", Apps(R"({"name": "a", "map_type": 1e-400})"), bad},
      {"a lone low surrogate", Apps(R"({"name": "\udc00"})"), not_json},
      {"a high surrogate alone", Apps(R"({"name": "\ud800x"})"), not_json},
      {"a high surrogate and no low one", Apps(R"({"name": "\ud800\u0041"})"), not_json},
      {"an unknown escape", Apps(R"({"name": "\x"})"), not_json},
      {"a short escape", Apps(R"({"name": "\u12"})"), not_json},
      {"a line end in a string", Apps("{\"name\": \"a\nb\"}"), not_json},
      {"a NUL in a string", Apps(std::string("{\"name\": \"a\0b\"}", 15)), not_json},
      {"a byte that starts no UTF-8", Apps("{\"name\": \"\xFF\"}"), not_json},
      {"a UTF-8 sequence cut short", Apps("{\"name\": \"\xC3\"}"), not_json},
      {"an overlong UTF-8 sequence", Apps("{\"name\": \"\xC0\xAF\"}"), not_json},
      {"a surrogate in UTF-8", Apps("{\"name\": \"\xED\xA0\x80\"}"), not_json},
      {"UTF-8 beyond U+10FFFF", Apps("{\"name\": \"\xF4\x90\x80\x80\"}"), not_json},
      {"a misspelt literal", Apps(R"({"name": "a", "note": nul})"), not_json},
      {"a member without a value", Apps(R"({"name": })"), not_json},
      {"a member name not a string", "{applications: []}", not_json},
      {"a broken value in an unknown member", Apps(R"({"name": "a", "x": [1, {"y": }]})"),
       not_json},
      {"a fault after a schema error", Apps(R"({"name": 5}, {)"), not_json},
  };
  for (const Case& c : cases) {
    // Checked apart from load, so that a wrong row, or a schema change that alters a verdict, is
    // reported as such and not mistaken for a fault of load's.
    EXPECT_EQ(Validate(c.text).kind, c.expected) << c.what << ": the table is wrong";
    ExpectAgreement(c.what, c.text);
  }
}

// The corpus files come with no expected verdicts; the only demand is that load and the validator
// agree on each of them, whole and cut short. A file added to the folder is therefore tested
// without any change here.
TEST(AppdbSchema, LoadAgreesWithTheValidatorOnTheFuzzCorpus) {
  size_t files = 0;
  for (const auto& entry :
       fs::directory_iterator(fs::path(APPMGR_SOURCE_DIR) / "fuzz/corpus/appdb_load")) {
    ++files;
    // Read in binary, so the cuts below count the file's real bytes.
    const std::string text = appdb_test::ReadAll(entry.path());
    ExpectAgreement(entry.path().filename().string(), text);
    // Every prefix of a document is a document broken somewhere.
    for (size_t cut = 0; cut < text.size(); cut += 7) {
      ExpectAgreement(entry.path().filename().string() + " cut at " + std::to_string(cut),
                      text.substr(0, cut));
    }
  }
  // With an empty folder the loop would compare nothing and the test would pass; the count turns
  // that into a failure.
  EXPECT_GT(files, 0U) << "no corpus found";
}

}  // namespace
