/*
 * Builds each lobby page as one complete HTML string. Each public function assembles a body, and
 * Document wraps it with the head, the inline style, the title and the navigation links. Any value
 * from a form or a record row goes through Escape before it enters the markup. Values placed in a
 * link's query also go through UrlValue first. Records turns rows into one table per run of equal
 * stages, and Cell builds each escaped table cell.
 */
#include "lobby/pages.h"

namespace lobby::pages {
namespace {

// The game's look: black, light text, the orange-yellow of its titles, framed tables.
constexpr const char* kStyle =
    "body{background:#05060c;color:#e8ecf4;font-family:Verdana,'DejaVu Sans',sans-serif;font-size:14px;"
    "margin:0;padding:12px 18px}"
    "h1{color:#ffc23a;font-size:22px;margin:4px 0 12px;text-shadow:2px 2px 0 #702000}"
    "h2{color:#7fd0ff;font-size:16px;margin:16px 0 6px}"
    "a{color:#ffe066}a:hover{color:#ffffff}"
    "nav a{margin-right:16px}"
    "table{border-collapse:collapse;margin:4px 0 10px;min-width:420px}"
    "th,td{border:1px solid #2c3550;padding:3px 9px;text-align:left}"
    "th{background:#18203a;color:#ffc23a}tr:nth-child(even) td{background:#0d1224}"
    "td.n{text-align:right}"
    "form{background:#0d1224;border:1px solid #2c3550;padding:10px 14px;max-width:420px}"
    "label{display:block;margin:8px 0 2px;color:#a9b6d0}"
    "input[type=text],input[type=password]{width:240px;background:#000;color:#fff;border:1px solid #4a5a88;"
    "padding:4px;font-size:14px}"
    "input[type=submit]{margin-top:12px;background:#702000;color:#ffe066;border:1px solid #ffc23a;padding:5px 18px;"
    "font-weight:bold}"
    "p.error{color:#ff5a4a;font-weight:bold}p.ok{color:#6dff7a;font-weight:bold}";

// The title is escaped twice, once for <title> and once for <h1>. `body` goes in unescaped, so
// every caller escapes its own values before passing them.
std::string Document(std::string_view title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\" />\n"
         "<meta name=\"viewport\" content=\"width=device-width\" />\n<title>" +
         Escape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + Escape(title) +
         "</h1>\n<nav><a href=\"index.php\">inicio</a><a href=\"jugadores.php?publi=n\">jugadores</a>"
         "<a href=\"registro.php\">registrarse</a></nav>\n" +
         body + "</body>\n</html>\n";
}

// A query value: everything but letters and digits percent-encoded (UTF-8 bytes).
std::string UrlValue(std::string_view text) {
  // Each encoded byte becomes two hex digits taken from this table. For example, a space 0x20
  // gives "%20", and the UTF-8 byte 0xC3 gives "%C3" (0xC3 >> 4 = 12 → 'C', 0xC3 & 15 = 3 → '3').
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Only ASCII letters and digits pass unchanged; '-', '.', '_' and '~' are encoded as well,
    // which a query value still accepts.
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += static_cast<char>(c);
    else out += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

// `number` chooses the class "n", which the style aligns to the right.
std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + Escape(text) + "</td>";
}

}  // namespace

// Works byte by byte. Bytes of 0x80 and above are neither controls under this test nor special
// characters, so UTF-8 sequences pass through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Control characters are not allowed in the page's XML: each one shows as U+FFFD.
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
      // These are the three UTF-8 bytes of U+FFFD, so each control byte grows to three bytes in
      // the output.
      out += "\xEF\xBF\xBD";
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The single quote becomes a numeric reference, so the result is also safe inside attributes
      // quoted with '.
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Registration(const RegistrationForm& form, const std::string& error, bool done) {
  // After success, only the name is shown and the form is not repeated.
  if (done)
    return Document("Registro", "<p class=\"ok\">Cuenta creada: " + Escape(form.nombre) +
                                    "</p>\n<p>Ya puede conectarse desde el juego con su nombre y su contraseña.</p>\n");
  std::string body;
  if (!error.empty()) body += "<p class=\"error\">" + Escape(error) + "</p>\n";
  // The password fields get no value attribute, so a rejected form never sends a password back.
  // `publi` is carried through in a hidden field. maxlength limits only what the browser lets the
  // user type.
  body += "<form method=\"post\" action=\"registro.php\">\n"
          "<input type=\"hidden\" name=\"publi\" value=\"" + Escape(form.publi) + "\" />\n"
          "<label for=\"nombre\">nombre del jugador</label>\n"
          "<input type=\"text\" id=\"nombre\" name=\"nombre\" maxlength=\"15\" value=\"" + Escape(form.nombre) + "\" />\n"
          "<label for=\"clave\">contraseña</label>\n"
          "<input type=\"password\" id=\"clave\" name=\"clave\" maxlength=\"64\" />\n"
          "<label for=\"clave2\">repita la contraseña</label>\n"
          "<input type=\"password\" id=\"clave2\" name=\"clave2\" maxlength=\"64\" />\n"
          "<label for=\"pais\">país (código, p. ej. es)</label>\n"
          "<input type=\"text\" id=\"pais\" name=\"pais\" maxlength=\"8\" value=\"" + Escape(form.pais) + "\" />\n"
          "<br /><input type=\"submit\" id=\"registrar\" value=\"registrarse\" />\n</form>\n";
  return Document("Registro", body);
}

std::string Records(const std::vector<RecordRow>& rows, const std::string& player) {
  std::string body;
  if (!player.empty()) body += "<p>Récords de <b>" + Escape(player) + "</b></p>\n";
  if (rows.empty()) body += "<p>Todavía no hay récords.</p>\n";
  std::string stage;
  int place = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RecordRow& r = rows[i];
    // A new table starts whenever the stage differs from the previous row's, so rows must arrive
    // grouped by stage. For example, stages A, A, B give two tables numbered 1, 2 and then 1,
    // while A, B, A would give three tables.
    if (i == 0 || r.stage != stage) {
      if (i > 0) body += "</table>\n";
      stage = r.stage;
      place = 0;
      body += "<h2>" + Escape(stage) + "</h2>\n<table>\n<tr><th>#</th><th>jugador</th><th>país</th>"
              "<th>puntos</th><th>fase</th><th>victorias</th><th>partidas</th><th>repetición</th></tr>\n";
    }
    // The player's name is URL-encoded inside the href and escaped in the link text, and the '&'
    // between query values is written as &amp;. In the last cell, verified wins over pending, and
    // a row that is neither gets an empty cell.
    body += "<tr>" + Cell(std::to_string(++place), true) + "<td><a href=\"jugadores.php?publi=n&amp;jugador=" +
            UrlValue(r.player) + "\">" + Escape(r.player) + "</a></td>" + Cell(r.country) +
            Cell(std::to_string(r.total), true) + Cell(std::to_string(r.score), true) +
            Cell(std::to_string(r.victories), true) + Cell(std::to_string(r.plays), true) +
            (r.verified ? "<td class=\"verified\">&#x2714; <a href=\"repeticion.php?fase=" + UrlValue(r.stage) +
                              "&amp;jugador=" + UrlValue(r.player) + "\">verificado</a></td>"
             : r.pending ? std::string("<td class=\"pending\">pendiente</td>")
                         : std::string("<td></td>")) +
            "</tr>\n";
  }
  // The last table is closed here, and only if rows opened one.
  if (!rows.empty()) body += "</table>\n";
  return Document("Jugadores", body);
}

std::string Index(const std::string& noticeText) {
  std::string body = "<p>Bienvenido al servicio de Skarnid Online.</p>\n";
  if (!noticeText.empty()) {
    std::string text = Escape(noticeText);
    // Each '|' becomes a line break. This runs after Escape, so the inserted <br /> stays markup,
    // and searching from the start again is fine because the replacement holds no '|'.
    for (size_t at; (at = text.find('|')) != std::string::npos;) text.replace(at, 1, "<br />");
    body += "<p>" + text + "</p>\n";
  }
  body += "<p><a href=\"jugadores.php?publi=n\">Récords de los jugadores</a></p>\n"
          "<p><a href=\"registro.php\">Crear una cuenta</a></p>\n";
  return Document("Skarnid Online", body);
}

// A fixed page built from no input.
std::string Unavailable() {
  return Document("Servicio no disponible",
                  "<p class=\"error\">El servicio no está disponible en este momento. Vuelva a intentarlo dentro de "
                  "unos minutos: no se ha perdido nada.</p>\n");
}

}  // namespace lobby::pages
