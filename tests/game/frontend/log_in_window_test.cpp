// The log-in window on a headless game screen, driven by scripted typing, keys and clicks.
#include "game/frontend/log_in_window.h"

#include "tests/game/frontend/window_fixture.h"

namespace {

using frontend_test::Shot;

// The window (326 x 208) lies centred on the 640 x 480 screen.
constexpr int kLeft = (640 - 326) / 2, kTop = (480 - 208) / 2;

// Fixture that adds a TF_Conectarse built on the base fixture's host and message windows; the base
// members are constructed first, so both exist when login is.
class LogInWindow : public frontend_test::WindowScreen {
protected:
  // Configures the automation before ShowModal starts its loop, which runs from that script and
  // writes that trace; the 300-frame limit ends a run whose script never closes the window.
  game::LogInResult Show(const std::string& script, std::vector<platform::ScreenshotRequest> shots = {}) {
    Automate(script, 300, std::move(shots));
    return login.ShowModal();
  }
  // Turns a window-relative point into a script line in screen coordinates: with kLeft 157 and
  // kTop 136, Click(3, 80, 182) gives "at 3 mouse click 237 318".
  static std::string Click(int frame, int x, int y) {
    return "at " + std::to_string(frame) + " mouse click " + std::to_string(kLeft + x) + " " +
           std::to_string(kTop + y) + "\n";
  }
  game::TF_Conectarse login{host, windows};
};

TEST_F(LogInWindow, CaptionsComeFromTheLanguage) {
  EXPECT_EQ(login.l_titulo1, "informaci\xC3\xB3n online");
  EXPECT_EQ(login.l_titulo2, login.l_titulo1);
  EXPECT_EQ(login.l_nombre, "usuario");
  EXPECT_EQ(login.l_registrarse, "click aqu\xC3\xAD para registrarse");
  EXPECT_EQ(login.sb_Conectar, "conectarse");
  EXPECT_EQ(login.sb_Cancelar, "cancelar");
}

TEST_F(LogInWindow, EnterMovesToThePasswordAndConnects) {
  login.e_nombre = "old";
  login.e_clave = "";
  cursor.look = {false, game::CursorShape::Arrow};
  game::CursorLook during;
  // Records the pointer that the game frame under the window sees while the modal runs; the
  // replacement must still end the scene, as the fixture's default does.
  host.drawUnderneath = [&] {
    during = cursor.look;
    display.EndScene();
  };
  // The name has the focus from the start, its filled text selected: typing replaces it.
  EXPECT_EQ(Show("at 3 text \"zoe\"\nat 5 key PRESS Return\nat 8 text \"s3cret\"\nat 10 key PRESS Return\n"),
            game::LogInResult::Ok);
  EXPECT_EQ(login.e_nombre, "zoe");
  EXPECT_EQ(login.e_clave, "s3cret");
  EXPECT_EQ(during, (game::CursorLook{true, game::CursorShape::Arrow}));
  EXPECT_FALSE(cursor.look.visible) << "hidden when it closes";
  EXPECT_FALSE(loopSuspended);
  // Each Automate writes a new trace file, so only this run's log_in line is read; it carries the
  // name and the result but must not contain the password.
  const auto traced = TraceLines("\"event\":\"log_in\"");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("\"result\":\"ok\""), std::string::npos);
  EXPECT_NE(traced[0].find("\"name\":\"zoe\""), std::string::npos);
  EXPECT_EQ(traced[0].find("s3cret"), std::string::npos) << "the password is not traced";

  // A filled name that is not edited comes back as it was, as the options window shows it; the
  // password too.
  login.e_nombre = "pe\xC3\xB1" "a";
  // The first Return only moves the focus to the password and the second connects; e_clave still
  // holds the previous run's text because nothing cleared it.
  EXPECT_EQ(Show("at 3 key PRESS Return\nat 6 key PRESS Return\n"), game::LogInResult::Ok);
  EXPECT_EQ(login.e_nombre, "pe\xC3\xB1" "a");
  EXPECT_EQ(login.e_clave, "s3cret");
}

TEST_F(LogInWindow, EscapeInEitherEditCancels) {
  const std::pair<const char*, std::string> cases[] = {
      {"in the name", "at 4 key PRESS Escape\n"},
      {"in the password", "at 4 key PRESS Return\nat 8 key PRESS Escape\n"},
  };
  // Each case starts its own scripted run with a fresh trace, so the first log_in line is that
  // case's; the second case needs a Return to reach the password first.
  for (const auto& [what, script] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(Show(script), game::LogInResult::Cancel);
    EXPECT_NE(TraceLines("\"event\":\"log_in\"").at(0).find("\"result\":\"cancel\""), std::string::npos);
  }
}

TEST_F(LogInWindow, ButtonsAndTheRegistrationLink) {
  int registrations = 0;
  login.OnRegister = [&] { ++registrations; };
  // Connect (20, 168) and cancel (170, 168) are 136 x 28; the link is at (20, 142).
  EXPECT_EQ(Show(Click(3, 80, 182)), game::LogInResult::Ok);
  // The link click at (40, 149) calls OnRegister without closing the window; the click at (230,
  // 182) then hits cancel.
  EXPECT_EQ(Show(Click(3, 40, 149) + Click(8, 230, 182)), game::LogInResult::Cancel);
  EXPECT_EQ(registrations, 1);
  // The remember box (20, 112) toggles.
  login.bcb_recordar = false;
  // One click on the box flips bcb_recordar from false to true before connect is clicked.
  EXPECT_EQ(Show(Click(3, 28, 120) + Click(6, 80, 182)), game::LogInResult::Ok);
  EXPECT_TRUE(login.bcb_recordar);
}

TEST_F(LogInWindow, BlanksAreRefusedWithAMessage) {
  struct Case {
    const char* what;
    std::string script;
    const char* notice;
    std::string name, password;
  };
  // In the name case the "b" after the blank is lost, the Return at 6 answers the notice, "c" is
  // added, and two Returns move on and connect; in the password case the Space key at 9 answers
  // the notice, since the blank key presses a notice's middle button, so one Return connects.
  const Case cases[] = {
      {"in the name",
       "at 3 text \"a b\"\nat 6 key PRESS Return\nat 9 text \"c\"\nat 11 key PRESS Return\nat 14 key PRESS Return\n",
       "el nombre del jugador no puede contener espacios.", "ac", ""},
      {"in the password",
       "at 3 key PRESS Return\nat 6 text \"p w\"\nat 9 key PRESS Space\nat 12 text \"w\"\nat 14 key PRESS Return\n",
       "la contrase\xC3\xB1" "a no puede contener espacios.", "", "pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    login.e_nombre.clear();
    login.e_clave.clear();
    EXPECT_EQ(Show(c.script), game::LogInResult::Ok);
    EXPECT_EQ(login.e_nombre, c.name);
    EXPECT_EQ(login.e_clave, c.password);
    const auto notices = TraceLines("\"event\":\"message_box\"");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("\"button\":2"), std::string::npos) << notices[0];
  }
}

TEST_F(LogInWindow, TheNameKeepsFifteenCharacters) {
  // The twenty letters are cut to fifteen, and the two-byte character typed after them is refused
  // too because the name is already full.
  EXPECT_EQ(Show("at 3 text \"abcdefghijklmnopqrst\"\nat 5 text \"\xC3\xB1\"\nat 7 key PRESS Return\nat 10 key PRESS Return\n"),
            game::LogInResult::Ok);
  EXPECT_EQ(login.e_nombre, "abcdefghijklmno");
}

TEST_F(LogInWindow, TheFocusedEditIsNavy) {
  const std::string first = testing::TempDir() + "/login_name_focus.png";
  const std::string second = testing::TempDir() + "/login_password_focus.png";
  // The screenshot at frame 4 has the name focused; the one at frame 10 comes after the Return at
  // 5 moved the focus to the password.
  ASSERT_EQ(Show("at 5 key PRESS Return\nat 12 key PRESS Escape\n", {{4, first}, {10, second}}),
            game::LogInResult::Cancel);
  // A point inside each edit's frame (130..306 wide), clear of its text.
  const int x = kLeft + 290, nameY = kTop + 48 + 10, passwordY = kTop + 80 + 10;
  Shot a, b;
  ASSERT_TRUE(a.Load(first));
  ASSERT_TRUE(b.Load(second));
  EXPECT_EQ(a.At(x, nameY), 0x000080u);
  EXPECT_EQ(a.At(x, passwordY), 0x000000u);
  EXPECT_EQ(b.At(x, nameY), 0x000000u);
  EXPECT_EQ(b.At(x, passwordY), 0x000080u);
  EXPECT_EQ(a.At(5, 5), frontend_test::kGameColour);
  EXPECT_GT(a.Bright(kLeft, kTop, kLeft + 326, kTop + 40), 30) << "the title";
}

}  // namespace

TEST_F(LogInWindow, AnEditAlwaysHasTheKeyboard) {
  struct Case {
    const char* what;
    std::string script;
    game::LogInResult result;
    std::string name, password;
  };
  const Case cases[] = {
      // Tab moves between the two edits and back; Escape cancels from wherever the focus is.
      {"tab", "at 3 text \"ab\"\nat 5 key PRESS Tab\nat 8 text \"pw\"\nat 10 key PRESS Tab\nat 13 text \"c\"\n"
              "at 15 key PRESS Tab\nat 18 key PRESS Escape\n",
       game::LogInResult::Cancel, "abc", "pw"},
      // A click on the remember box takes the focus away; typing still reaches the name.
      {"click", "at 3 text \"ab\"\n" + Click(6, 28, 120) + "at 10 text \"c\"\nat 12 key PRESS Return\n"
                "at 15 key PRESS Return\n",
       game::LogInResult::Ok, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    login.e_nombre.clear();
    login.e_clave.clear();
    EXPECT_EQ(Show(c.script), c.result);
    EXPECT_EQ(login.e_nombre, c.name);
    EXPECT_EQ(login.e_clave, c.password);
    const auto closed = TraceLines("\"event\":\"log_in\"");
    ASSERT_EQ(closed.size(), 1u);
    // Reads the number after the first colon of the log_in line; under 30 means the run stopped
    // well before the 300-frame limit that Show sets.
    EXPECT_LT(std::stoi(closed[0].substr(closed[0].find(':') + 1)), 30) << "closed by the keys, not the frame limit";
  }
}
