/*
 * Renders one Reach in two ways: ReachLines as text lines for people, ShowJson as a JSON document
 * that also takes in the ShowBasics. Both walk the letters in the order Reach holds them and only
 * read what they are given. What does not exist is spelled out, as "no disc" in the text and as
 * null in the JSON.
 */
#include "tools/workstation/show.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace workstation_tool {

namespace {

// At least six upper-case digits, padded with zeros: 1A2Bh gives "001A2B". A larger id takes up to
// eight digits, which the buffer holds.
std::string Hex(uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(id));
  return buf;
}

std::string DiscText(const std::optional<DiscView>& disc) {
  if (!disc) return "no disc";
  return disc->server + " drive " + std::to_string(disc->drive) + ", " + disc->volume + " (" +
         Hex(disc->id) + "h)";
}

// Null stands for no disc. The id is the same hex string as in the text, but without the trailing
// h.
nlohmann::json DiscJson(const std::optional<DiscView>& disc) {
  if (!disc) return nullptr;
  return {{"server", disc->server},
          {"drive", disc->drive},
          {"volume", disc->volume},
          {"id", Hex(disc->id)}};
}

const char* KindName(LetterView::Kind k) {
  switch (k) {
    case LetterView::Kind::kLocal:
      return "local";
    case LetterView::Kind::kCdRom:
      return "cd-rom";
    case LetterView::Kind::kNetWare:
      return "netware";
  }
  // Reached only by a value outside the enumerators; it gives the same name as the default kind.
  return "local";
}

}  // namespace

std::vector<std::string> ReachLines(const Reach& reach) {
  std::vector<std::string> lines;
  for (const LetterView& v : reach.letters) {
    std::string line;
    if (v.kind == LetterView::Kind::kCdRom) {
      line = std::string("cd-rom ") + v.letter + ":   ";
      // The + operators bind tighter than ?:, so each branch is a whole text of its own and line
      // gets exactly one of them.
      line += v.tavix_unit ? "Tavix unit " + std::to_string(*v.tavix_unit) + " (" + v.device +
                                 "): " + DiscText(v.disc)
                           : "CD-ROM drive of " + v.device;
    } else if (v.kind == LetterView::Kind::kNetWare) {
      // Without a server name the connection number takes its place, as in "connection 2 VOL:DIR
      // (connection 2, temporary)".
      line = std::string("network ") + v.letter + ":  " +
             (v.server.empty() ? "connection " + std::to_string(v.connection) : v.server) + " " +
             v.path + " (connection " + std::to_string(v.connection) +
             (v.permanent ? ", permanent" : ", temporary") + ")";
    } else {
      continue;
    }
    if (v.has_files) line += ", files in " + v.host;
    lines.push_back(line);
  }
  return lines;
}

std::string ShowJson(const ShowBasics& b, const Reach& reach) {
  nlohmann::json j;
  j["description"] = b.description;
  j["state"] = b.state;
  j["state_present"] = b.state_present;
  char dos[16];
  // The minor version always has two digits, as DOS versions are written: 3 and 3 give "3.03", 5
  // and 0 give "5.00".
  std::snprintf(dos, sizeof dos, "%u.%02u", b.dos_major, b.dos_minor);
  j["dos"] = dos;
  j["display"] = b.display;
  j["environment"] = {{"size", b.environment_size},
                      {"from", b.environment_from_state ? "state" : "description"},
                      {"variables", b.environment}};
  nlohmann::json drives = nlohmann::json::array();
  for (const LetterView& v : reach.letters) {
    // The letter is made a string first, since the JSON library would store a plain char as a
    // number.
    nlohmann::json d = {{"letter", std::string(1, v.letter)}, {"kind", KindName(v.kind)}};
    d["files"] = v.has_files ? nlohmann::json(v.host) : nlohmann::json(nullptr);
    // Joins the described drives to the letters by letter. A letter the description does not have
    // gets neither of these two keys, so a reader of the JSON must allow for their absence.
    for (const ShowBasics::Drive& described : b.drives) {
      if (described.letter == v.letter) {
        d["current_directory"] = described.current_directory;
        d["current"] = described.current;
      }
    }
    if (v.kind == LetterView::Kind::kCdRom) {
      d["device"] = v.device;
      d["tavix_unit"] = v.tavix_unit ? nlohmann::json(*v.tavix_unit) : nlohmann::json(nullptr);
      // The disc key exists only for Tavix units, where null means that no disc is reached; other
      // CD-ROM drives leave it out.
      if (v.tavix_unit) d["disc"] = DiscJson(v.disc);
    } else if (v.kind == LetterView::Kind::kNetWare) {
      d["server"] = v.server;
      d["connection"] = v.connection;
      d["path"] = v.path;
      d["permanent"] = v.permanent;
    }
    drives.push_back(std::move(d));
  }
  j["drives"] = std::move(drives);
  // Null for tavix means that there is no driver, while an empty units array means a driver
  // without units.
  if (reach.tavix_device) {
    nlohmann::json units = nlohmann::json::array();
    for (const TavixUnitView& u : reach.units) {
      nlohmann::json o = {{"unit", u.unit},
                          {"letter", u.letter ? nlohmann::json(std::string(1, *u.letter))
                                              : nlohmann::json(nullptr)},
                          {"assigned", u.assigned}};
      if (u.assigned) {
        o["server"] = u.server;
        o["drive"] = u.drive;
        o["disc"] = DiscJson(u.disc);
      }
      units.push_back(std::move(o));
    }
    j["tavix"] = {{"device", *reach.tavix_device}, {"units", std::move(units)}};
  } else {
    j["tavix"] = nullptr;
  }
  if (reach.netware) {
    nlohmann::json att = nlohmann::json::array();
    for (const auto& a : reach.netware->attachments)
      att.push_back({{"connection", a.connection}, {"server", a.server}});
    nlohmann::json search = nlohmann::json::array();
    for (char d : reach.netware->search_drives) search.push_back(std::string(1, d));
    nlohmann::json mappings = nlohmann::json::array();
    // The mappings are not kept apart in Reach; they are picked out of the letters again, which
    // repeats what the drives array says.
    for (const LetterView& v : reach.letters) {
      if (v.kind != LetterView::Kind::kNetWare) continue;
      mappings.push_back({{"drive", std::string(1, v.letter)},
                          {"connection", v.connection},
                          {"server", v.server},
                          {"path", v.path},
                          {"permanent", v.permanent}});
    }
    j["netware"] = {{"attachments", std::move(att)},
                    {"preferred_connection", reach.netware->preferred},
                    {"mappings", std::move(mappings)},
                    {"search_drives", std::move(search)}};
  } else {
    j["netware"] = nullptr;
  }
  // Indents by two blanks. The library sorts object keys by name, so the order of the assignments
  // above does not show in the output. It throws on a string that is not valid UTF-8.
  return j.dump(2) + "\n";
}

}  // namespace workstation_tool
