/*
 * Tests TStringsHolder, the store of interface texts: how component names turn into language-file
 * keys and control identifiers, the built-in default texts, how windows register their design
 * texts and are relabelled, and how the language file is written, read back and rejected when
 * malformed. FakeComponent implements TLanguageComponent over plain fields, so a test can build a
 * window tree, hand it to the holder and then read what the holder wrote into it. Most tests
 * follow the same order. First, ApplyLanguage with true registers a window's texts as defaults.
 * Next, LoadLanguageText or LoadLanguageFile replaces the current texts. Finally, ApplyLanguage or
 * ApplyLanguageToAllForms labels windows from the current texts.
 */
#include "strings/StringsHolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kessaro {
namespace {

// A window of named components, as a front end would present it.
struct FakeComponent : TLanguageComponent {
  // Caption and hint default to empty, as for the panel and combo box that OptionsWindow builds.
  FakeComponent(std::string n, TComponentKind k, std::string c = "", std::string h = "")
      : name(std::move(n)), kind(k), caption(std::move(c)), hint(std::move(h)) {}

  // The new child is owned by this component's children vector. The returned reference stays valid
  // when the vector grows, because unique_ptr keeps each child at a fixed address, so callers can
  // keep adding grandchildren to it.
  FakeComponent& Add(std::string n, TComponentKind k, std::string c = "", std::string h = "") {
    children.push_back(
        std::make_unique<FakeComponent>(std::move(n), k, std::move(c), std::move(h)));
    return *children.back();
  }

  std::string Name() const override { return name; }
  TComponentKind Kind() const override { return kind; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& t) override { caption = t; }
  std::string Hint() const override { return hint; }
  void SetHint(const std::string& t) override { hint = t; }
  std::vector<std::string> Items() const override { return items; }
  void SetItems(const std::vector<std::string>& t) override { items = t; }
  bool HasOwnFont() const override { return ownFont; }
  // Records both values so tests can check which components received the language font and
  // character set.
  void SetFont(std::uint8_t c, const std::string& f) override {
    charset = c;
    font = f;
  }
  int ChildCount() const override { return static_cast<int>(children.size()); }
  // There is no bounds check: i must lie in [0, ChildCount()).
  TLanguageComponent* Child(int i) override { return children[static_cast<std::size_t>(i)].get(); }

  std::string name;
  TComponentKind kind;
  std::string caption, hint;
  std::vector<std::string> items;
  // When true, the component reports a font of its own. LoadedLanguageLabelsWindows shows that
  // such a component receives the language font, while one without it keeps an empty font name.
  bool ownFont = false;
  std::uint8_t charset = 0;
  std::string font;
  // Child(i) indexes this vector, so tests reach components by position, e.g.
  // children[0]->children[0] is btnOK in OptionsWindow.
  std::vector<std::unique_ptr<FakeComponent>> children;
};

// An options-like window: a button inside a panel, a hinted button, a radio group, a combo box.
std::unique_ptr<FakeComponent> OptionsWindow(const std::string& ok = "OK") {
  // Child positions used by the tests: 0 is the panel holding btnOK, 1 is btnChangeBitmap, 2 is
  // rgNextMove and 3 is cmbZoom. The ok parameter lets two windows differ in one caption, so a
  // test can tell which registration was kept.
  auto form = std::make_unique<FakeComponent>("frmOptions", TComponentKind::Form, "Options");
  FakeComponent& panel = form->Add("pnlButtons", TComponentKind::Other);
  panel.Add("btnOK", TComponentKind::Button, ok);
  form->Add("btnChangeBitmap", TComponentKind::Button, "Change Bitmap", "Pick a picture|Long");
  FakeComponent& rg = form->Add("rgNextMove", TComponentKind::RadioGroup, "Next move");
  rg.items = {"Black", "White"};
  FakeComponent& cmb = form->Add("cmbZoom", TComponentKind::ComboBox);
  cmb.items = {"50%", "100%"};
  return form;
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  // Each line is followed by CRLF, the line ending the holder writes; {"[Button]", "x"} gives
  // "[Button]\r\nx\r\n".
  for (std::string_view l : lines) (out += l) += "\r\n";
  return out;
}

TEST(StringsHolder, WordsOfNames) {
  const struct {
    std::string_view name, words;
  } cases[] = {
      {"ChangeBitmap2", "Change Bitmap 2"}, {"OK", "OK"},
      {"Back10Moves", "Back 10Moves"},      {"PathToFusekiDatabase", "Path To Fuseki Database"},
      {"Some_Name", "Some Name"},           {"", ""},
  };
  // Words split where a lower-case letter meets a capital, where a letter meets a digit and at
  // underscores. Consecutive capitals stay together ("OK"), and a digit followed by a capital does
  // not split ("Back10Moves" gives "Back 10Moves").
  for (const auto& c : cases) EXPECT_EQ(NameWords(c.name), c.words) << c.name;

  // The prefix is the run of leading lower-case letters. ControlWords drops it and splits the
  // rest, so lb20Sec gives "20Sec", with no break after the digits.
  EXPECT_EQ(NamePrefix("lb20Sec"), "lb");
  EXPECT_EQ(ControlWords(lb20Sec), "20Sec");
  EXPECT_EQ(ControlWords(act90Degrees), "90Degrees");
  EXPECT_EQ(NamePrefix("cmbZoom"), "cmb");
  EXPECT_EQ(NamePrefix("rbtnBitmapFile2"), "rbtn");
  EXPECT_EQ(ControlWords(actSaveInterfaceLanguageStrings), "Save Interface Language Strings");
  EXPECT_EQ(OutputWords(outSpaceTenuki), "Space Tenuki");

  // Lookup ignores case ("BTNok" finds btnOK) but must match the whole name, so a shorter name
  // such as "rbtnBitmap" finds nothing.
  EXPECT_EQ(FindControlID("BTNok"), btnOK);
  EXPECT_EQ(FindControlID("rbtnBitmapFile"), rbtnBitmapFile);
  EXPECT_EQ(FindControlID("rbtnBitmap"), std::nullopt);  // the frames must use the table's names
  EXPECT_EQ(FindControlID(""), std::nullopt);
}

TEST(StringsHolder, EverySectionHoldsItsIdentifiers) {
  // Per control section: how many identifiers, the first and the last in enumeration order.
  const struct {
    std::string_view prefix;
    int count;
    TControlID first, last;
  } sections[] = {
      {"btn", 19 + 8, btnOK, btnMoveDown},
      {"frm", 8 + 1 + 1 + 1 + 1, frmAutoShow, frmDrillSummary},
      {"act", 86 + 7 + 1 + 1 + 2, actGamesList, actDrillFromHere},
      {"mi", 0, btnOK, btnOK},
      {"tb", 9, tbBoardOptions, tbWindow},
      {"lb", 43 + 6 + 5 + 1 + 1, lbSelectTimeDelayForAutoShow, lbTotal},
      {"gb", 9, gbBackground, gbVarOptions},
      {"cb", 17 + 2 + 2, cbAutoClose, cbShowCoordinates2},
      {"cmb", 1 + 2, cmbZoom, cmbAnnotationMove},
      {"rg", 3, rgNextMove, rgDiaNumbering},
      {"rbtn", 4, rbtnNonBitmap, rbtnBitmapFile2},
      // The speed buttons of the games list: no section of the language file holds them.
      {"sb", 8, sbPrev, sbPin},
  };
  int total = 0;
  for (const auto& sec : sections) {
    std::vector<TControlID> ids;
    // Scanning the whole enumeration means an identifier whose prefix is missing from the table
    // leaves total below kControlIDCount at the final check.
    for (int id = 0; id < kControlIDCount; ++id)
      if (NamePrefix(ControlName(static_cast<TControlID>(id))) == sec.prefix)
        ids.push_back(static_cast<TControlID>(id));
    ASSERT_EQ(static_cast<int>(ids.size()), sec.count) << sec.prefix;
    total += sec.count;
    // The "mi" section has no identifiers, so its first and last fields are never compared.
    if (ids.empty()) continue;
    EXPECT_EQ(ids.front(), sec.first) << sec.prefix;
    EXPECT_EQ(ids.back(), sec.last) << sec.prefix;
  }
  EXPECT_EQ(total, kControlIDCount);
  // The identifiers given to actions that had none come after every earlier one, the panes'
  // identifiers after those, and the import progress window's last.
  EXPECT_EQ(actImportJoseki, rbtnBitmapFile2 + 1);
  EXPECT_EQ(lbAnnotationPosition, actLoadInterfaceLanguageStrings + 1);
  EXPECT_EQ(outEditComment, outInch + 1);
  EXPECT_EQ(actContents, btnMoveDown + 1);
  EXPECT_EQ(frmImportVars, actContents + 1);
  EXPECT_EQ(lbVarsBaseDirectory, lbVarsSkipped + 1);
  EXPECT_EQ(frmSubBaseList, lbVarsBaseDirectory + 1);
  EXPECT_EQ(cbShowCoordinates, sbPin + 1);
  EXPECT_EQ(actExportPdf, cbShowCoordinates2 + 1);
  EXPECT_EQ(actDrill, actExportPdf + 1);
  EXPECT_EQ(frmDrillSummary, kControlIDCount - 1);
}

TEST(StringsHolder, StartState) {
  // A freshly constructed holder, with no window registered and no file loaded.
  const TStringsHolder s;
  const struct {
    TOutputID id;
    std::string_view text;
  } outputs[] = {
      {errWhileBuildingIndex, "Error while building index"},
      {errCannotOpenRegistry, "Cann't open registry"},
      {outDead, "Dead"},
      {outB, "B"},
      {outW, "W"},
      {outBlack, "Black"},
      {outWhite, "White"},
      {outSpaceTenuki, "Space - tenuki"},
      {outEndOfVar, "End of var."},
      {outNoTenuki, "no tenuki"},
      {outAbout, "About"},
      {outVersion, "Version"},
      {outBuild, "Build"},
      {outTotal, "Total"},
      {outGamesFound, "games found"},
      {outNothing, "Nothing"},
      {outLoading, "Loading"},
      {outSource, "Source"},
      {outUnknown, "Unknown"},
      {outCm, "cm"},
      {outInch, "inch"},
      {outEditComment, "Edit Comment"},
      {outAddComment, "Add Comment"},
      {outDeleteComment, "Delete Comment"},
      {outDeleteCommentQuestion, "Delete comment?"},
      {outCommentTooLong,
       "The comment is too long: a text may hold at most 65535 bytes. Nothing was changed."},
      {outEdit, "Edit"},
      {outName, "Name"},
      {outOriginalVariations, "Original variations"},
      {outBaseModificationDate, "Base modification date"},
      {outAverageVariationLength, "Average variation length"},
      {outTotalVariations, "Total variations"},
      {outTotalMovesNumber, "Total moves number"},
      {outTreeModificationDate, "Tree modification date"},
      {errDiskFull, "Please free some disk space \r\nto save: "},
      {errDamagedFiles,
       "These database files failed their checks and were not loaded; what they hold is left "
       "out:"},
      {outGame, "Game"},
      {errSettingsMovedAside,
       "The settings file could not be read. The program runs with default settings and writes "
       "a new settings file at exit; the unreadable file was moved aside to:"},
      {errSettingsNotSaved, "Settings changed now will not be kept: this file cannot be written:"},
      {errNoJosekiNet,
       "No joseki net was found, so there is nothing to show yet. Build a database from a folder "
       "of your SGF game files, or choose a home that holds one. The joseki net is looked for "
       "in:"},
      {outFirstRunBuild, "Build from SGF Files..."},
      {outFirstRunChooseHome, "Choose Home..."},
      {outFirstRunLater, "Later"},
      {outChooseSgfFolder, "Folder of SGF Game Files"},
      {outChooseHome, "Home Folder"},
      {errNoSgfFiles, "No .sgf or .mgt files were found in:"},
      {outBuildingDatabase, "Building the joseki database..."},
      {whyNoJosekiNet, "no joseki net was loaded (Preferences > Options names its folders)"},
      {whyNoUserBase, "no user game base was loaded"},
      {whyNoBoardWindow, "no board window is active"},
      {whyOneWindow, "only one window is open"},
      {whyNoWindow, "no window is open"},
      {whyNothingToPrint, "the active window shows nothing to print"},
      {errCannotWritePdf, "The PDF file could not be written."},
      {outBlackWins, "Black wins"},
      {outWhiteWins, "White wins"},
      {outTotalGames, "Total games"},
      {outPro, "Pro"},
      {outProSemiPro, "Pro/SemiPro"},
      {outStrongAma, "Strong Ama"},
      {outAmaDan, "Ama Dan"},
      {outKyu, "Kyu"},
      {outOther, "Other"},
      {outStrongestBlackPlayer, "Strongest black player - "},
      {outStrongestWhitePlayer, "Strongest white player - "},
      {outStatisticForMove, "Statistic for move"},
      {outStatisticForPosition, "Statistic for position"},
      {outCurrentMove, "Current Move"},
      {outNextMove, "Next Move"},
      {outCandidateMove, "Move"},
      {outCandidateGames, "Games"},
      {outCandidateSummed, "Summed"},
      {outCandidateMover, "Mover %"},
      {outCandidateOpponent, "Opponent %"},
      {outCandidateStrongest, "Strongest"},
      {outCandidateYears, "Years"},
      {outCandidateAnnotation, "Annotation"},
      {outCandidateUnknownYear, "unknown year"},
      {outCandidateCategories, "Categories"},
      {outCandidateLetters, "Letters:"},
      {outCandidateSortedBy, "Sorted by"},
      {outCandidateThen, "then"},
      {outLegendPro, "professional"},
      {outLegendStrong, "amateur 7 dan+"},
      {outLegendPlain, "others"},
      {outLegendBadMove, "bad move"},
      {outLegendUserMove, "your move"},
      {outSortNetOrder, "net order"},
      {outSortWinRate, "win rate"},
      {outSortDecidedWinRate, "win rate of decided games"},
      {outSortGames, "games"},
      {outSortScore, "score"},
      {outSortStrongest, "strongest player"},
      {outSortAnnotation, "annotation"},
      {outNumber, "Number"},
      {outMove, "Move"},
      {outCorners, "Corners"},
      {outRecordUnreadable, "(record could not be read)"},
      {outPass, "Pass"},
      {outPreviewPage, " Page %d (%d)"},
      {outDrillBlackToPlay, "Black to play"},
      {outDrillWhiteToPlay, "White to play"},
      {outDrillRight, "Right"},
      {outDrillWrong, "Wrong. Good answers:"},
      {outDrillLineEnds, "End of the line: Next (down arrow)"},
      {outDrillNothing, "Nothing to drill now"},
      {outDrillDueToday, "Due today"},
      {outDrillReviewedToday, "Reviewed today"},
      {outDrillRetention, "Retention, 30 days"},
      {outDrillMostMissed, "Answered wrong most often"},
      {outDrillEmptyCorner, "empty corner"},
      {outDrillSummaryTab, "Summary"},
      {outDrillSettingsTab, "Settings"},
      {outDrillBand, "Players"},
      {outDrillBandPro, "professionals"},
      {outDrillBandStrong, "strong amateurs"},
      {outDrillBandAll, "all players"},
      {outDrillShare, "Share (%)"},
      {outDrillMinGames, "Games at least"},
      {outDrillSource, "Positions"},
      {outDrillSourceBranch, "this branch"},
      {outDrillSourceMostPlayed, "most played"},
      {outDrillSourceAnnotated, "annotated"},
      {outDrillDepth, "Depth"},
      {outDrillSwapColours, "Swap colours"},
      {outDrillRetentionSetting, "Retention (%)"},
      {outDrillSettingsNext, "Used from the next question."},
  };
  // The table must have exactly kOutputIDCount entries, so adding an output identifier without a
  // line here fails to compile.
  static_assert(std::size(outputs) == kOutputIDCount);
  for (const auto& o : outputs) {
    // Each built-in output is both the current text and the registered default.
    EXPECT_EQ(s.Output(o.id), o.text) << OutputName(o.id);
    EXPECT_EQ(s.DefaultOutputs[o.id], o.text);
  }
  // Action captions exist from the start. btnOK stays empty until some window registers it.
  EXPECT_EQ(s.Caption(actGamesList), "Games List");
  EXPECT_EQ(s.Caption(actGamesAtPosition), "Games at This Position");
  EXPECT_EQ(s.DefaultCaptions[actGamesList], "Games List");
  EXPECT_EQ(s.Caption(btnOK), "");
  // No hint has a built-in default.
  for (const auto& h : s.DefaultHints) EXPECT_EQ(h, "");
  EXPECT_EQ(s.LanguageID, 0);
  EXPECT_EQ(s.LanguageFontName, "MS Sans Serif");
}

TEST(StringsHolder, ConstructionRegistersDefaultsAndTheFirstWindowDecides) {
  TStringsHolder s;
  auto first = OptionsWindow("OK");
  auto second = OptionsWindow("Okay");
  // Both windows register with true; only the first window's texts become defaults.
  s.ApplyLanguage(*first, true);
  s.ApplyLanguage(*second, true);

  EXPECT_EQ(s.DefaultCaptions[btnOK], "OK");
  EXPECT_EQ(s.DefaultCaptions[frmOptions], "Options");
  EXPECT_EQ(s.DefaultCaptions[btnChangeBitmap], "Change Bitmap");
  EXPECT_EQ(s.DefaultHints[btnChangeBitmap], "Pick a picture|Long");
  // A radio group's default joins caption and items: "caption|item\r\nitem". A combo box stores
  // only its items, joined by CRLF.
  EXPECT_EQ(s.DefaultCaptions[rgNextMove], "Next move|Black\r\nWhite");
  EXPECT_EQ(s.DefaultCaptions[cmbZoom], "50%\r\n100%");
  EXPECT_EQ(s.Caption(btnOK), "OK");
  // With no language loaded a window keeps its own texts.
  EXPECT_EQ(second->children[0]->children[0]->caption, "Okay");
  EXPECT_EQ(second->font, "");
}

TEST(StringsHolder, DesignTextsRegisterLikeAWindow) {
  TStringsHolder s;
  s.RegisterDesignTexts({{btnOK, "OK"}, {lbSource, "Source:"}});
  // The same first-registration-wins rule applies to design texts as to windows.
  s.RegisterDesignTexts({{btnOK, "Okay"}});  // the first one decides
  EXPECT_EQ(s.DefaultCaptions[btnOK], "OK");
  EXPECT_EQ(s.Caption(btnOK), "OK");
  EXPECT_EQ(s.Caption(lbSource), "Source:");
  // A loaded translation stays; a text the file lacks falls back to the design text.
  s.LoadLanguageText(
      Lines({"[Language]", R"("ID" = "1031")", "[Label]", R"("Source" = "Quelle:")"}));
  // Registering after a load does not overwrite the loaded "Quelle:", but it does supply lbPage,
  // which the file lacks.
  s.RegisterDesignTexts({{lbSource, "Source:"}, {lbPage, "Page:"}});
  EXPECT_EQ(s.Caption(lbSource), "Quelle:");
  EXPECT_EQ(s.Caption(lbPage), "Page:");
  EXPECT_EQ(s.Caption(btnOK), "OK");
}

TEST(StringsHolder, SaveAfterStartRoundTripsByteForByte) {
  TStringsHolder s;
  // Index 0 holds an empty name, which never appears in the written [Game Info Field] section.
  s.SetGameInfoFieldNames({"", "Charset", "Black Player"});
  auto form = OptionsWindow();
  s.ApplyLanguage(*form, true);
  s.TranslateWord("Komi");

  // rfind(..., 0) == 0 checks that the saved text starts with this block. Cancel is written with
  // an empty value because no window registered it.
  const std::string saved = s.LanguageFileText();
  EXPECT_EQ(saved.rfind(Lines({"[Language]", R"("ID" = "0")", R"("FONT NAME" = "MS Sans Serif")",
                               "[Button]", R"("OK" = "OK")", R"("Cancel" = "")"}),
                        0),
            0u);
  // In the written file, line breaks inside radio-group and combo-box texts become a literal
  // backslash-n, empty sections still get their header line, and the word asked for through
  // TranslateWord is listed with an empty value.
  for (std::string_view expected :
       {R"("Change Bitmap" = "Change Bitmap")"
        "\r\n"
        R"("Change Bitmap Hint" = "Pick a picture|Long")"
        "\r\n"
        R"("Change Color" = "")",
        "[MenuItem]\r\n[Toolbar]\r\n", R"("Next Move" = "Next move|Black\nWhite")",
        R"("Zoom" = "50%\n100%")", R"("Games List" = "Games List")",
        R"("Cannot Open Registry" = "Cann't open registry")", "[Message]\r\n[Output]\r\n",
        "[Game Info Field]\r\n\"Charset\" = \"Charset\"\r\n\"Black Player\" = \"Black Player\"\r\n"
        "[Dictionary]\r\n\"Komi\" = \"\"\r\n"})
    EXPECT_NE(saved.find(expected), std::string::npos) << expected;
  EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

  // LanguageFilePath lies in the KESSARO_HOME folder, as the next test checks.
  const std::string path = LanguageFilePath();
  ASSERT_TRUE(s.SaveLanguageFile(path));
  const auto captions = s.CurrentCaptions;
  const auto outputs = s.CurrentOutputs;
  // Reloading the saved file must reproduce every current caption and output, and rewriting it
  // must give the same bytes.
  ASSERT_TRUE(s.LoadLanguageFile(path));
  EXPECT_EQ(s.CurrentCaptions, captions);
  EXPECT_EQ(s.CurrentOutputs, outputs);
  EXPECT_EQ(s.LanguageFileText(), saved);
}

TEST(StringsHolder, LanguageFileLivesInTheUserHome) {
  // The test environment must set KESSARO_HOME; the file is Test.lng directly inside it.
  EXPECT_EQ(std::filesystem::path(LanguageFilePath()),
            std::filesystem::path(std::getenv("KESSARO_HOME")) / "Test.lng");
}

TEST(StringsHolder, HintKeysAreExact) {
  TStringsHolder s;
  // A hint's key is the control's words plus " Hint", so "Change Bitmap Hint" matches
  // btnChangeBitmap only, never btnChangeBitmap2 ("Change Bitmap 2 Hint").
  s.LoadLanguageText(Lines({"[Button]", R"("Change Bitmap Hint" = "one")"}));
  EXPECT_EQ(s.Hint(btnChangeBitmap), "one");
  EXPECT_EQ(s.Hint(btnChangeBitmap2), "");
  s.LoadLanguageText(Lines({"[Button]", R"("Change Bitmap 2 Hint" = "two")"}));
  // Each load starts again from the defaults, so the first file's hint is gone. No default hint
  // was registered here, so it reads as empty.
  EXPECT_EQ(s.Hint(btnChangeBitmap), "");
  EXPECT_EQ(s.Hint(btnChangeBitmap2), "two");
}

TEST(StringsHolder, LineBreaksQuotesAndBracketsRoundTrip) {
  TStringsHolder s;
  s.CurrentCaptions[btnOK] = "First line\nSecond \"quoted\" line";
  s.CurrentCaptions[btnCancel] = "[Cancel]";
  s.CurrentOutputs[outDead] = "dead [x] = \"y\"";
  const std::string text = s.LanguageFileText();
  // Line breaks are written as \n and quotes are doubled, so each value stays on one line.
  EXPECT_NE(text.find(R"("OK" = "First line\nSecond ""quoted"" line")"), std::string::npos);

  TStringsHolder t;
  t.LoadLanguageText(text);
  // On reading, \n becomes CRLF and a doubled quote becomes one quote.
  EXPECT_EQ(t.Caption(btnOK), "First line\r\nSecond \"quoted\" line");
  // A "[" inside a value neither opens a section nor ends the current one.
  EXPECT_EQ(t.Caption(btnCancel), "[Cancel]");
  // btnHelp was never given a text, so it stays empty.
  EXPECT_EQ(t.Caption(btnHelp), "");
  EXPECT_EQ(t.Output(outDead), "dead [x] = \"y\"");
  EXPECT_EQ(t.Output(outB), "B");
}

TEST(StringsHolder, LoadedLanguageLabelsWindows) {
  TStringsHolder s;
  auto form = OptionsWindow();
  form->children[1]->ownFont = true;
  // RegisterForm adds the window to the set that ApplyLanguageToAllForms walks.
  s.RegisterForm(form.get());
  s.ApplyLanguage(*form, true);

  // A line starting with ';' is skipped as a note.
  s.LoadLanguageText(Lines({
      "; a translator's note",
      "[Language]",
      R"("ID" = "1049")",
      R"("FONT NAME" = "Arial Cyr")",
      "[Form]",
      R"("Options" = "Settings")",
      "[Button]",
      R"("OK" = "Fine")",
      "[Radio Group]",
      R"("Next Move" = "Next|One\nTwo\nThree")",
      "[Combo Box]",
      R"("Zoom" = "25%\n75%")",
  }));
  EXPECT_EQ(s.LanguageID, 1049);
  // The character set follows from the language ID: 1049 gives 204 here, and 1041 gives 128 in
  // BadInputKeepsDefaults.
  EXPECT_EQ(s.LanguageCharset, 204);
  s.ApplyLanguageToAllForms();

  EXPECT_EQ(form->caption, "Settings");
  EXPECT_EQ(form->font, "Arial Cyr");
  EXPECT_EQ(form->charset, 204);
  EXPECT_EQ(form->children[0]->children[0]->caption, "Fine");
  EXPECT_EQ(form->children[1]->font, "Arial Cyr");  // its own font
  EXPECT_EQ(form->children[2]->font, "");           // takes its parent's
  // Texts the file does not give go back to the registered defaults.
  EXPECT_EQ(form->children[1]->caption, "Change Bitmap");
  EXPECT_EQ(form->children[1]->hint, "Pick a picture|Long");
  // The radio-group value is split at '|' into caption and items, and the items at each line
  // break.
  EXPECT_EQ(form->children[2]->caption, "Next");
  EXPECT_EQ(form->children[2]->items, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(form->children[3]->items, (std::vector<std::string>{"25%", "75%"}));

  // A window built while the language is loaded labels itself; one that unregistered is left.
  auto later = OptionsWindow();
  // A window labelled after the load gets the loaded texts straight away.
  s.ApplyLanguage(*later, true);
  EXPECT_EQ(later->children[0]->children[0]->caption, "Fine");
  // Once unregistered, the window is skipped by ApplyLanguageToAllForms and keeps "Fine".
  s.UnregisterForm(form.get());
  s.LoadLanguageText(Lines({"[Language]", R"("ID" = "1049")", "[Button]", R"("OK" = "Good")"}));
  s.ApplyLanguageToAllForms();
  EXPECT_EQ(form->children[0]->children[0]->caption, "Fine");
}

TEST(StringsHolder, TranslateWordCollectsUnknownWords) {
  TStringsHolder s;
  // An unknown word comes back unchanged and is recorded once, however often it is asked for.
  EXPECT_EQ(s.TranslateWord("Komi"), "Komi");
  EXPECT_EQ(s.TranslateWord("Komi"), "Komi");
  EXPECT_EQ(s.Dictionary.size(), 1u);
  EXPECT_NE(s.LanguageFileText().find("[Dictionary]\r\n\"Komi\" = \"\"\r\n"), std::string::npos);

  s.LoadLanguageText(Lines({"[Dictionary]", R"("Komi" = "Komidashi\n")", R"("Handicap" = "x")"}));
  // Unlike captions, dictionary values keep a backslash-n as two characters.
  EXPECT_EQ(s.TranslateWord("Komi"), "Komidashi\\n");  // dictionary texts are taken as read
  // "Handicap" from the file is not kept, because the program never asked for it.
  EXPECT_EQ(s.Dictionary.size(), 1u);                  // words the program never asked for
  // A word with a line break is returned but not recorded, since it cannot be written as one line.
  EXPECT_EQ(s.TranslateWord("Line\r\nbreak"), "Line\r\nbreak");
  EXPECT_EQ(s.Dictionary.size(), 1u);  // could not be written as one line
}

TEST(StringsHolder, GameInfoFieldNames) {
  TStringsHolder s;
  s.SetGameInfoFieldNames({"", "Black Player", "White Player"});
  s.LoadLanguageText(Lines({"[Game Info Field]", R"("Black Player" = "Kuro")", R"("" = "x")"}));
  // The empty name at index 0 stays empty even though the file gives a "" key. An index past the
  // list, such as 99, gives "".
  EXPECT_EQ(s.GameInfoFieldName(0), "");
  EXPECT_EQ(s.GameInfoFieldName(1), "Kuro");
  EXPECT_EQ(s.GameInfoFieldName(2), "White Player");
  EXPECT_EQ(s.GameInfoFieldName(99), "");
  s.LoadLanguageText(Lines({"[Game Info Field]", R"("White Player" = "Shiro")"}));
  // The second load drops "Kuro", and Black Player falls back to its default.
  EXPECT_EQ(s.GameInfoFieldName(1), "Black Player");
  EXPECT_EQ(s.GameInfoFieldName(2), "Shiro");
}

TEST(StringsHolder, BadInputKeepsDefaults) {
  const std::string longText(kMaxLanguageText + 1, 'x');
  const struct {
    const char* what;
    std::string file;
    std::string ok;  // the caption of btnOK afterwards
    std::uint16_t id;
  } cases[] = {
      {"empty", "", "OK", 0},
      {"before any section", R"("OK" = "x")", "OK", 0},
      {"truncated", "[Button]\r\n\"OK\" = \"Fi", "Fi", 0},
      {"unterminated section line", "[Button\r\n\"OK\" = \"x\"", "OK", 0},
      {"CR only", "[Language]\r\"ID\" = \"1041\"\r[Button]\r\"OK\" = \"x\"\r", "x", 1041},
      {"LF only", "[Button]\n\"OK\" = \"x\"\n", "x", 0},
      {"unknown section", "[button]\r\n\"OK\" = \"x\"\r\n", "OK", 0},
      {"key of another section", "[Label]\r\n\"OK\" = \"x\"\r\n", "OK", 0},
      {"no equals sign", "[Button]\r\n\"OK\" \"x\"\r\n", "OK", 0},
      {"quote only", "[Button]\r\n\"OK\" = \"\"\"\"\r\n", "OK", 0},
      {"empty value", "[Button]\r\n\"OK\" = \"\"\r\n", "OK", 0},
      {"over-long value", "[Button]\r\n\"OK\" = \"" + longText + "\"\r\n", "OK", 0},
      {"control bytes", std::string("[Button]\r\n\"OK\" = \"a\x01") + '\0' + "z\"\r\n", "OK", 0},
      {"ID not a number", "[Language]\r\n\"ID\" = \"12ab\"\r\n", "OK", 0},
      {"ID out of range", "[Language]\r\n\"ID\" = \"70000\"\r\n", "OK", 0},
      {"bad Shift_JIS", "[Language]\r\n\"ID\" = \"1041\"\r\n[Button]\r\n\"OK\" = \"\x82\"\r\n",
       "OK", 1041},
      {"good Shift_JIS", "[Language]\r\n\"ID\" = \"1041\"\r\n[Button]\r\n\"OK\" = \"\x82\xa0\"\r\n",
       "\x82\xa0", 1041},
      {"binary", std::string("\xff\xfe[") + '\0' + "]\x80=\x81\r\n[Button]\r\n=\r\n==\"\r\n", "OK",
       0},
  };
  // Each case starts from a fresh holder with a registered window. Whatever the file holds,
  // outDead and the Change Bitmap hint keep their defaults, and only btnOK and the ID may change.
  // A value cut off at the end of the text is accepted ("Fi"). CR alone and LF alone are accepted
  // as line ends. Section names are case-sensitive, and a key is looked up only in its own
  // section. Empty, over-long or control-byte values, a non-numeric ID and an ID above 65535 are
  // all rejected. With ID 1041, a value is rejected when its Shift_JIS is incomplete.
  for (const auto& c : cases) {
    TStringsHolder s;
    auto form = OptionsWindow();
    s.ApplyLanguage(*form, true);
    s.LoadLanguageText(c.file);
    EXPECT_EQ(s.Caption(btnOK), c.ok) << c.what;
    EXPECT_EQ(s.LanguageID, c.id) << c.what;
    EXPECT_EQ(s.Output(outDead), "Dead") << c.what;
    EXPECT_EQ(s.Hint(btnChangeBitmap), "Pick a picture|Long") << c.what;
  }

  TStringsHolder s;
  auto form = OptionsWindow();
  s.ApplyLanguage(*form, true);
  s.LoadLanguageText("[Language]\r\n\"ID\" = \"1041\"\r\n[Button]\r\n\"OK\" = \"x\"\r\n");
  EXPECT_EQ(s.LanguageCharset, 128);
  s.LoadLanguageText("[Language]\r\n\"ID\" = \"1234\"\r\n");
  // An ID with no listed character set gets 1.
  EXPECT_EQ(s.LanguageCharset, 1);  // an unlisted language has the default character set
  // A missing file makes the load fail and returns the holder to its start state: ID 0 and the
  // design caption.
  EXPECT_FALSE(s.LoadLanguageFile(LanguageFilePath() + ".missing"));
  EXPECT_EQ(s.Caption(btnOK), "OK");
  EXPECT_EQ(s.LanguageID, 0);
}

}  // namespace
}  // namespace kessaro
