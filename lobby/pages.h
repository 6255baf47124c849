#pragma once
// The lobby's web pages, as complete HTML documents in UTF-8: the registration form, the players'
// records and the index page. Plain markup with the game's dark look and no script, so they work
// in the game's web window and in any browser; every element is closed (void ones as "<x />"),
// so an XML reader takes them too. Every value from a form or the database is escaped.
#include <string>
#include <string_view>
#include <vector>

#include "lobby/storage.h"

namespace lobby::pages {

// Text made safe for HTML text and attribute values.
std::string Escape(std::string_view text);

// The values a registration form was sent with (the password fields are never shown again).
struct RegistrationForm {
  std::string nombre, pais, publi;
};
// The form; with `error` above it, with `done` the page that tells the account was made.
std::string Registration(const RegistrationForm& form, const std::string& error, bool done);

// The records, grouped by stage in the order given (best total first within a stage); `player`:
// the records of that player only (empty: everyone's). A record its replay proved is marked
// "verificado", with the link to download the replay (repeticion.php); one whose replay waits to be
// played again "pendiente".
std::string Records(const std::vector<RecordRow>& rows, const std::string& player);

// The index page: the notice text (may be empty) and the links to the other pages.
std::string Index(const std::string& noticeText);

// The page sent while the service's database cannot be reached.
std::string Unavailable();

}  // namespace lobby::pages
