// load's reading of texts, in-process: every way a byte can be written
// (itself, an escape, a code-page-437 character) at every place in a text,
// across the eight- and sixteen-byte steps the reader takes, gives that
// byte; lengths count characters, not the bytes that write them; blanks of
// every kind and length between tokens are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/app_list.h"
#include "platform/program_state.h"
#include "tools/appdb/json_form.h"

namespace {

struct Loaded {
  bool ok = false;
  std::string error;
  std::string name;         // the first application's name
  std::string volume_name;  // its first volume's name, if any
};

Loaded Load(const std::string& json) {
  pc::ResetProgramState();
  Loaded l;
  l.ok = appdb::ListFromJson(json, l.error);
  if (l.ok && app_list != nullptr) {
    l.name = app_list->name;
    if (app_list->entry_count > 0 && app_list->volumes != nullptr &&
        app_list->volumes[0].ref_value.text != nullptr) {
      l.volume_name = app_list->volumes[0].ref_value.text;
    }
  }
  pc::ResetProgramState();
  return l;
}

std::string Named(const std::string& name) {
  return "{\"applications\": [{\"name\": \"" + name + "\"}]}";
}

TEST(AppdbJsonText, EveryFormOfAByteAtEveryPlace) {
  struct Form {
    const char* json;
    char byte;
  } forms[] = {
      {"\\\"", '"'},
      {"\\\\", '\\'},
      {"\\/", '/'},
      {"\\n", '\n'},
      {"\\t", '\t'},
      {"\\u000A", '\n'},
      {"\\u007f", '\x7F'},
      {"\x7F", '\x7F'},
      {"\xC3\xA9", '\x82'},
      {"\\u00e9", '\x82'},
      {"\xE2\x96\x91", '\xB0'},
      {"~", '~'},
  };
  for (const Form& f : forms) {
    for (size_t at = 0; at <= 33; ++at) {
      for (const size_t tail : {size_t{0}, size_t{1}, size_t{9}}) {
        const std::string head(at, 'a');
        const std::string rest(tail, 'b');
        const Loaded l = Load(Named(head + f.json + rest));
        ASSERT_TRUE(l.ok) << f.json << " at " << at << ": " << l.error;
        EXPECT_EQ(l.name, head + f.byte + rest) << f.json << " at " << at << " tail " << tail;
      }
    }
  }
}

TEST(AppdbJsonText, BlanksOfEveryKindAndLengthBetweenTokens) {
  const std::string kinds = " \n\r\t";
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t first = 0; first < kinds.size(); ++first) {
      std::string blanks;
      for (size_t i = 0; i < length; ++i) blanks += kinds[(first + i * (i % 3 + 1)) % kinds.size()];
      const std::string b = blanks;
      const Loaded l = Load(b + "{" + b + "\"applications\"" + b + ":" + b + "[" + b + "{" + b +
                            "\"name\"" + b + ":" + b + "\"N\"" + b + "," + b + "\"map_type\"" + b +
                            ":" + b + "0" + b + "}" + b + "]" + b + "}" + b);
      ASSERT_TRUE(l.ok) << length << " from " << first << ": " << l.error;
      EXPECT_EQ(l.name, "N");
      // A byte that is no blank inside such a run is not JSON.
      if (length > 0) {
        std::string broken = b;
        broken[length / 2] = '\v';
        EXPECT_FALSE(Load("{" + broken + "\"applications\": []}").ok) << length;
      }
    }
  }
}

TEST(AppdbJsonText, RefusalsFarIntoALongText) {
  struct Case {
    std::string name;
    std::string said;
  } cases[] = {
      {std::string(11, 'a') + "\\u0100" + std::string(9, 'b'),
       "/applications/0/name: U+0100 is no character of code page 437"},
      {std::string(13, 'a') + "\\u0000", "/applications/0/name: a text cannot hold U+0000"},
      {std::string(9, 'a') + "\xE2\x98\xBA" + std::string(8, 'b'), "U+263A is no character"},
      {std::string(10, 'a') + "\x01" + "b", "not JSON"},
      {std::string(16, 'a') + "\\x", "not JSON"},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(Named(c.name));
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_NE(l.error.find(c.said), std::string::npos) << c.name << ": " << l.error;
  }
}

// A volume's name holds at most 32 characters: each character counts one,
// however many bytes of JSON write it.
TEST(AppdbJsonText, LengthsCountCharacters) {
  const auto volume = [](const std::string& name) {
    return "{\"applications\": [{\"name\": \"A\", \"volumes\": [{\"flags\": 1, \"name\": \"" +
           name + "\"}]}]}";
  };
  struct Form {
    const char* json;
    char byte;
  } forms[] = {{"\\u0041", 'A'},         {"\x7F", '\x7F'}, {"\xC3\xA9", '\x82'},
               {"\xE2\x96\x91", '\xB0'}, {"\\\\", '\\'},   {"B", 'B'}};
  for (const Form& f : forms) {
    std::string json;
    for (int i = 0; i < 16; ++i) json += std::string("C") + f.json;
    const Loaded fits = Load(volume(json));
    ASSERT_TRUE(fits.ok) << f.json << ": " << fits.error;
    std::string expected;
    for (int i = 0; i < 16; ++i) expected += std::string("C") + f.byte;
    EXPECT_EQ(fits.volume_name, expected) << f.json;

    const Loaded longer = Load(volume(json + f.json));
    EXPECT_FALSE(longer.ok) << f.json;
    EXPECT_NE(longer.error.find("/applications/0/volumes/0/name: at most 32 characters"),
              std::string::npos)
        << f.json << ": " << longer.error;
  }
}

}  // namespace
