// The match screen's controller: screen start, clocks, powers, selection, options, draw
// offers, resignation and the end panel, checked on the nodes it changes.

#include <gtest/gtest.h>

#include "match_screen/tests/scene_fakes.h"

namespace chess {
namespace {

using testing::At;
using testing::GameEndCall;
using testing::SceneFixture;
using testing::Sparse;

// Two Kings, a White Rook and hidden Spy, a Black pawn.
std::string KingsAndPieces() {
    // Code 11 is the Spy, 1 a pawn, and the h suffix hides the piece. The Rook at 0,0 and the pawn
    // at 6,0 share a column with nothing between them, so one move can capture.
    return Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {0, 0, "W4"}, {6, 0, "B1"}, {3, 3, "W11h"}});
}

// The minutes have no leading zero and the seconds have two digits, so 65 gives 1:05 and 9 gives
// 0:09. A time below zero, such as -4, reads 0:00.
TEST(ClockTextTest, MinutesAndTwoDigitSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c : {Case{65, "1:05"}, Case{600, "10:00"}, Case{9, "0:09"}, Case{0, "0:00"},
                          Case{10, "0:10"}, Case{3, "0:03"}, Case{-4, "0:00"}})
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

// A clock shows the main time while some is left, and after that the reserve in the alarm colour.
// In the third row White has 0 main and 65 reserve seconds, so the own label reads 1:05 in alarm,
// although it is also White's turn: the alarm wins over the turn colour.
TEST(SceneManagerTest, ClocksShowMainOrReserveTimeInTheirColours) {
    struct Case {
        GameColor myColor, turnColor;
        int whiteMain, whiteReserve, blackMain, blackReserve;
        const char* myText;
        const char* opponentText;
        bool myAlarm, myTurn, opponentAlarm;
    };
    // Times are given by colour but labels by side. In the fourth row the player is Black, so
    // Black's reserve of 65 lands on the own label and White's 600 on the opponent's.
    const Case cases[] = {
        {GameColor::White, GameColor::White, 10, 60, 3, 60, "0:10", "0:03", false, true, false},
        {GameColor::White, GameColor::Black, 3, 60, 10, 60, "0:03", "0:10", false, false, false},
        {GameColor::White, GameColor::White, 0, 65, 10, 600, "1:05", "0:10", true, false, false},
        {GameColor::Black, GameColor::Black, 0, 600, 0, 65, "1:05", "10:00", true, false, true},
        {GameColor::Black, GameColor::White, 5, 60, 9, 30, "0:09", "0:05", false, false, false},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        f.Load(KingsAndPieces(), c.myColor);
        f.match.turn = c.turnColor;
        f.manager->RefreshTimeUI(c.whiteMain, c.whiteReserve, c.blackMain, c.blackReserve);
        const SceneStyle style;
        EXPECT_EQ(f.N().myTime->DisplayedText(), c.myText);
        EXPECT_EQ(f.N().opponentTime->DisplayedText(), c.opponentText);
        EXPECT_EQ(f.N().myTime->color, c.myAlarm  ? style.alarmColor
                                       : c.myTurn ? style.myTurnTimeColor
                                                  : style.defaultFrameColor);
        // The opponent's clock never takes the own turn's colour.
        EXPECT_EQ(f.N().opponentTime->color,
                  c.opponentAlarm ? style.alarmColor : style.defaultFrameColor);
        // This is the opponent's reserve even while the label shows main time: in the first row
        // the label reads 0:03 and the value is 60.
        EXPECT_EQ(f.manager->opponentReserveTimeForAI(),
                  c.myColor == GameColor::White ? c.blackReserve : c.whiteReserve);
    }
}

TEST(SceneManagerTest, TheClocksTakeTheNewTurnsColoursAtOnce) {
    SceneFixture f;
    f.Load(KingsAndPieces(), GameColor::White);
    const SceneStyle style;
    f.manager->RefreshClockColours();  // no times yet: nothing to show
    EXPECT_EQ(f.N().myTime->DisplayedText(), "");
    f.match.turn = GameColor::White;
    // Black has no main time left, so the opponent's label starts on its reserve of 30 seconds, in
    // alarm.
    f.manager->RefreshTimeUI(10, 60, 0, 30);
    EXPECT_EQ(f.N().myTime->color, style.myTurnTimeColor);
    f.match.turn = GameColor::Black;  // the own move went out and came back
    // The call takes no times, so it has to work from the last ones given: the texts stay at 0:10
    // and 0:30 and just the own colour changes with the turn.
    f.manager->RefreshClockColours();
    EXPECT_EQ(f.N().myTime->color, style.defaultFrameColor);
    EXPECT_EQ(f.N().myTime->DisplayedText(), "0:10");
    EXPECT_EQ(f.N().opponentTime->DisplayedText(), "0:30");
    EXPECT_EQ(f.N().opponentTime->color, style.alarmColor);
}

TEST(SceneManagerTest, ClockCallsBeforeTheGameManagerIsKnownAreDropped) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    f.match.hasGameManager = false;
    // The call is dropped and not kept for later; the label fills when the next call comes with
    // the game manager present.
    f.manager->RefreshTimeUI(10, 60, 10, 60);
    EXPECT_EQ(f.N().myTime->DisplayedText(), "");
    f.match.hasGameManager = true;
    f.manager->RefreshTimeUI(10, 60, 10, 60);
    EXPECT_EQ(f.N().myTime->DisplayedText(), "0:10");
}

TEST(SceneManagerTest, ScreenStartShowsNamesRatingsAndStartPowers) {
    struct Case {
        bool vsAI;
        const char* opponent;
    };
    // Against the AI the name and rating come from FakeAI, otherwise from FakeMatch, whose Rival
    // is still set in both cases.
    for (const Case& c : {Case{false, "Rival (1480)"}, Case{true, "Bot (1450)"}}) {
        SceneFixture f;
        f.match.isVsAI = c.vsAI;
        f.Load(KingsAndPieces());
        EXPECT_EQ(f.N().myNameRate->DisplayedText(), "N (1500)");
        EXPECT_EQ(f.N().opponentNameRate->DisplayedText(), c.opponent);
        // The expected powers are worked out from the loaded piece table, so the test holds when a
        // piece's value is changed there.
        const auto& pieces = f.gameData.allPieceTypeParameters.piecesParameters;
        const int rook = pieces.get(PieceType::Rook)->value;
        const int spy = pieces.get(PieceType::Spy)->value;
        const int pawn = pieces.get(PieceType::Pawn)->value;
        // With one King per side the King counts nothing.
        const std::string mine = std::to_string(rook + spy);
        const std::string theirs = std::to_string(pawn);
        // The label is the current power, a slash and the start power, and before the first move
        // the two are equal. White's side includes its hidden Spy.
        EXPECT_EQ(f.N().mySquadPower->DisplayedText(), mine + "/" + mine);
        EXPECT_EQ(f.N().opponentSquadPower->DisplayedText(), theirs + "/" + theirs);
        EXPECT_EQ(f.device.sounds.front(), "match_start");
        // The AI is prepared once at the start in a match against a person as well.
        EXPECT_EQ(f.ai.prepared, 1);
        // The screen and then the board fade in.
        f.Settle();
        EXPECT_FLOAT_EQ(f.N().canvas->opacity, 1);
        EXPECT_FLOAT_EQ(f.N().canvasLoading->opacity, 0);
        EXPECT_FLOAT_EQ(f.N().areaBoard->opacity, 1);
    }
}

TEST(SceneManagerTest, MovesGiveFeedbackAndUpdateThePowers) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    const auto& pieces = f.gameData.allPieceTypeParameters.piecesParameters;
    const int rook = pieces.get(PieceType::Rook)->value;
    const int spy = pieces.get(PieceType::Spy)->value;
    const int pawn = pieces.get(PieceType::Pawn)->value;
    // Clears the start sound, so the capture is entry 0 and the quiet move entry 1.
    f.device.sounds.clear();
    f.board.MakeMove({{0, 0}, {6, 0}, 0});  // the Rook takes the pawn
    EXPECT_EQ(f.device.vibrations, std::vector<int>{15});
    ASSERT_EQ(f.device.sounds.size(), 1u);
    // Searching backwards from position 0 can match nowhere but at the start, so this tests the
    // prefix and leaves the rest of the sound's name open.
    EXPECT_EQ(f.device.sounds[0].rfind("capture_", 0), 0u);
    const std::string mine = std::to_string(rook + spy);
    EXPECT_EQ(f.N().mySquadPower->DisplayedText(), mine + "/" + mine);
    // The capture lowers the current half to 0, while the start half keeps the pawn's value.
    EXPECT_EQ(f.N().opponentSquadPower->DisplayedText(), "0/" + std::to_string(pawn));
    f.board.MakeMove({{7, 4}, {7, 3}, 0});  // a quiet King step
    EXPECT_EQ(f.device.sounds[1].rfind("move_", 0), 0u);
    // Black is down to a bare King, but White still has a Rook and a Spy, so no draw is asked for.
    EXPECT_TRUE(f.match.gameEnds.empty());
}

// The start power counts a King with the shown King value and the current power with the
// King's table value; with one King per side both count it as nothing, so a quiet move leaves
// every label at its start, whatever the two values and whatever else stands (an ExtraKing
// counts its own value in both).
TEST(SceneManagerTest, StartAndCurrentPowersCountTheKingAlike) {
    struct Case {
        int visualKingValue;
        std::string position;
    };
    for (const Case& c :
         {Case{10000, KingsAndPieces()}, Case{3, KingsAndPieces()},
          Case{0, Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {0, 1, "W15"}, {6, 6, "B4"}})},
          Case{777, Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {6, 1, "B15"}})}}) {
        SceneFixture f;
        // Has to be set before Load, because the start power is worked out when the screen starts.
        f.gameData.allPieceTypeParameters.visualKingValue = c.visualKingValue;
        f.Load(c.position);
        const std::string mine = f.N().mySquadPower->DisplayedText();
        const std::string theirs = f.N().opponentSquadPower->DisplayedText();
        f.board.MakeMove({{0, 4}, {1, 4}, 0});  // a quiet step of the White King
        EXPECT_EQ(f.N().mySquadPower->DisplayedText(), mine) << c.visualKingValue;
        EXPECT_EQ(f.N().opponentSquadPower->DisplayedText(), theirs) << c.visualKingValue;
        // Two empty labels would also be equal, so this makes sure that there was a power to
        // compare.
        EXPECT_NE(mine.find('/'), std::string::npos);
    }
}

TEST(SceneManagerTest, TwoBareKingsAskForADrawInARegularMatchOnly) {
    struct Case {
        TutorialStage stage;
        bool asks;
    };
    for (const Case& c :
         {Case{TutorialStage::TutorialPassed, true}, Case{TutorialStage::Stage8x8, false}}) {
        SceneFixture f;
        f.gameData.mainData.tutorialStage = c.stage;
        // White's King takes the pawn at 1,1 and leaves just the two Kings on the board.
        f.Load(Sparse({{0, 0, "W6"}, {7, 7, "B6"}, {1, 1, "B1"}}));
        f.board.MakeMove({{0, 0}, {1, 1}, 0});
        // A tutorial stage expects no request at all; a regular match expects one draw with no
        // losing side.
        const std::vector<GameEndCall> expected =
            c.asks ? std::vector<GameEndCall>{{GameColor::Neither, GameEndReason::Draw, 7}}
                   : std::vector<GameEndCall>{};
        EXPECT_EQ(f.match.gameEnds, expected);
    }
}

TEST(SceneManagerTest, AFallenKingEndsTheGameThroughTheServer) {
    SceneFixture f;
    // Each side has a Rook besides its King, so after the capture at 7,0 the position cannot be
    // mistaken for two bare Kings.
    f.Load(Sparse({{0, 0, "W4"}, {0, 7, "W6"}, {7, 0, "B6"}, {7, 7, "B4"}}));
    f.board.MakeMove({{0, 0}, {7, 0}, 0});
    // One capture must lead to exactly one request, naming the fallen King's side as the loser.
    ASSERT_EQ(f.match.gameEnds.size(), 1u);
    EXPECT_EQ(f.match.gameEnds[0],
              (GameEndCall{GameColor::Black, GameEndReason::KingIsDefeated, 7}));
}

TEST(SceneManagerTest, PieceInformationFollowsTheSelection) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    struct Case {
        int row, column;
        bool shown;
    };
    // A piece, an empty place, the hidden Spy, the opponent's pawn.
    for (const Case& c :
         {Case{0, 0, true}, Case{4, 4, false}, Case{3, 3, false}, Case{6, 0, true}}) {
        // The clicks share one screen, so each also has to undo what the one before left: the
        // control goes from shown at the Rook to hidden at the empty place, and returns at the
        // opponent's pawn.
        f.board.PlaceAt(c.row, c.column).OnClick();
        EXPECT_EQ(f.N().buttonShowPieceInfo->active, c.shown) << c.row << "," << c.column;
    }
    // The panel: the kind's value, and for a King no power at all.
    f.board.PlaceAt(0, 0).OnClick();
    f.manager->ShowPieceInfo();
    EXPECT_EQ(f.N().pieceInfoPower->DisplayedText(),
              std::to_string(
                  f.gameData.allPieceTypeParameters.piecesParameters.get(PieceType::Rook)->value));
    EXPECT_TRUE(f.N().pieceInfoPower->active);
    // Lets the panel finish sliding in; its open position is x 0.
    f.Advance(1);
    EXPECT_TRUE(f.N().pieceInfoArea->active);
    EXPECT_FLOAT_EQ(f.N().pieceInfoArea->position.x, 0);
    f.manager->HideExtraTab(*f.N().pieceInfoArea);
    // The panel is checked as inactive after its way out has had time to finish.
    f.Advance(1);
    EXPECT_FALSE(f.N().pieceInfoArea->active);
    f.board.PlaceAt(0, 4).OnClick();
    f.manager->ShowPieceInfo();
    // The value and its picture are hidden together, and both were last used for the Rook, so old
    // content must not remain for the King.
    EXPECT_FALSE(f.N().pieceInfoPower->active);
    EXPECT_FALSE(f.N().powerImage->active);
}

TEST(SceneManagerTest, TheDrawEntryReturnsSixtySecondsAfterAnOffer) {
    struct Case {
        double after;
        bool drawEntry;
    };
    // 61 and 59 seconds lie on either side of the limit, each on a new screen, so one offer's wait
    // cannot affect the other.
    for (const Case& c : {Case{61, true}, Case{59, false}}) {
        SceneFixture f;
        f.Load(KingsAndPieces());
        f.manager->OfferDraw();
        EXPECT_EQ(f.match.drawOffers, 1);
        EXPECT_EQ(f.manager->drawStatus(), SceneManager::DrawStatus::Initiator);
        f.Advance(c.after);
        f.manager->ShowOptions();
        EXPECT_TRUE(f.N().buttonResign->active);
        // The entry and the sent mark exclude each other: after 59 seconds the mark stands in the
        // entry's place, after 61 the entry is back.
        EXPECT_EQ(f.N().buttonOfferDraw->active, c.drawEntry);
        EXPECT_EQ(f.N().drawSent->active, !c.drawEntry);
        f.manager->ShowOptions();  // closes again
        EXPECT_FALSE(f.N().buttonResign->active);
        EXPECT_FALSE(f.N().buttonOfferDraw->active);
        EXPECT_FALSE(f.N().drawSent->active);
    }
}

TEST(SceneManagerTest, OffersAreReceivedAnsweredOrIgnoredByTheirInitiator) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    // Received: the offer block replaces the controls; the piece control stays hidden.
    f.manager->OfferDrawObserver();
    EXPECT_EQ(f.manager->drawStatus(), SceneManager::DrawStatus::Receiver);
    EXPECT_TRUE(f.N().drawOfferBlock->active);
    EXPECT_FALSE(f.N().activeBlock->active);
    EXPECT_FALSE(f.N().showOptions->active);
    EXPECT_EQ(f.device.sounds.back(), "draw_offer");
    // Selecting a Rook would normally show the piece control, but while an offer waits for an
    // answer it must stay hidden.
    f.board.PlaceAt(0, 0).OnClick();
    EXPECT_FALSE(f.N().buttonShowPieceInfo->active);
    // Declined: the controls return and both sides may offer again.
    f.manager->CancelDraw();
    EXPECT_FALSE(f.N().drawOfferBlock->active);
    EXPECT_TRUE(f.N().activeBlock->active);
    EXPECT_TRUE(f.N().showOptions->active);
    // Declining asks the match to reset the offer. FakeMatch just counts this, so the test calls
    // the observer itself, as the server's relay would.
    EXPECT_EQ(f.match.drawResets, 1);
    f.manager->MakeDefaultDrawStatusObserver();
    EXPECT_EQ(f.manager->drawStatus(), SceneManager::DrawStatus::Default);
    // Accepted: a draw is asked for.
    f.manager->OfferDrawObserver();
    f.manager->ConfirmDraw();
    EXPECT_EQ(f.match.gameEnds.back(), (GameEndCall{GameColor::Neither, GameEndReason::Draw, 7}));
    // Accepting resets the offer too, which makes the second reset after the one from declining.
    EXPECT_EQ(f.match.drawResets, 2);

    // Both offer at once: each is the initiator and ignores the other's relay.
    SceneFixture a, b;
    // Two separate screens stand for the two players, one White and one Black, and the test
    // carries the offers between them.
    a.Load(KingsAndPieces());
    b.Load(KingsAndPieces(), GameColor::Black);
    a.manager->OfferDraw();
    b.manager->OfferDraw();
    a.manager->OfferDrawObserver();
    b.manager->OfferDrawObserver();
    // Crossing offers do not count as an agreement: neither side sees an offer block and no draw
    // is asked for.
    for (SceneFixture* side : {&a, &b}) {
        EXPECT_EQ(side->manager->drawStatus(), SceneManager::DrawStatus::Initiator);
        EXPECT_FALSE(side->N().drawOfferBlock->active);
        EXPECT_TRUE(side->match.gameEnds.empty());
    }
}

TEST(SceneManagerTest, AnAgreeingAIEndsTheGameAsADrawAfterAPause) {
    for (bool agrees : {true, false}) {
        SceneFixture f;
        f.match.isVsAI = true;
        f.ai.agrees = agrees;
        f.Load(KingsAndPieces());
        f.manager->OfferDraw();
        // Nothing has happened 1.9 seconds after the offer; by 4.1 seconds the AI's answer must
        // have taken effect.
        f.Advance(1.9);
        EXPECT_TRUE(f.match.gameEnds.empty());
        f.Advance(2.2);
        if (agrees) {
            EXPECT_EQ(f.match.gameEnds,
                      (std::vector<GameEndCall>{{GameColor::Neither, GameEndReason::Draw, 7}}));
            // An agreed draw ends the game directly and never goes out as an offer. A refusal does
            // go out, which leaves the player as the initiator with the offer standing.
            EXPECT_EQ(f.match.drawOffers, 0);
        } else {
            EXPECT_TRUE(f.match.gameEnds.empty());
            EXPECT_EQ(f.match.drawOffers, 1);
            EXPECT_EQ(f.manager->drawStatus(), SceneManager::DrawStatus::Initiator);
        }
    }
}

TEST(SceneManagerTest, AgainstTheAIOnAMatchServerTheOfferGoesToTheServer) {
    SceneFixture f;
    // This mode alone sets the case apart from the test above, where the same agreeing AI ends the
    // game.
    f.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    f.match.isVsAI = true;
    f.ai.agrees = true;  // this app's AI plays no part there
    f.Load(KingsAndPieces());
    f.manager->OfferDraw();
    // Five seconds is longer than the time in which the local AI answers in the test above, so a
    // late draw would be noticed.
    f.Advance(5);
    EXPECT_TRUE(f.match.gameEnds.empty());
    EXPECT_EQ(f.match.drawOffers, 1);
}

TEST(SceneManagerTest, ResigningAsksForTheOwnSidesLoss) {
    SceneFixture f;
    // Playing Black shows that the loser is taken from the player's own colour and is not fixed to
    // White.
    f.Load(KingsAndPieces(), GameColor::Black);
    f.manager->Resign();
    EXPECT_EQ(f.match.gameEnds,
              (std::vector<GameEndCall>{{GameColor::Black, GameEndReason::Resign, 7}}));
}

TEST(SceneManagerTest, TheEndPanelShowsResultNotesAndRatingLine) {
    struct Case {
        GameColor loseColor;
        GameEndReason reason;
        int newRate;
        int rateLimit;
        const char* key;
        const char* rateLine;
        bool resignNote, disconnectNote, limitNote, rewards;
    };
    // The player is White with a rating of 1500, so a new rating of 1512 reads 1512 (+12) and 1490
    // reads 1490 (-10). The limit note belongs to the draw, where the new rating of 1500 has
    // reached a limit of 1500. Rewards appear for the victory alone.
    const Case cases[] = {
        {GameColor::Black, GameEndReason::KingIsDefeated, 1512, 2000, "UI_Victory", "1512 (+12)",
         false, false, false, true},
        {GameColor::White, GameEndReason::Resign, 1490, 2000, "UI_Defeat", "1490 (-10)", true,
         false, false, false},
        {GameColor::Neither, GameEndReason::Draw, 1500, 1500, "UI_Draw", "1500 (+0)", false, false,
         true, false},
        {GameColor::White, GameEndReason::Disconnect, 1490, 2000, "UI_Defeat", "1490 (-10)", false,
         true, false, false},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        f.gameData.gamePlayParameters.rateLimit = c.rateLimit;
        // With 30 points before the game and 34 in White's result, the reward line shows 34 and a
        // gain of 4.
        f.gameData.progressData.battlePassPoints = 30;
        f.Load(KingsAndPieces());
        GameEndPlayerInfo white, black;
        white.rate = c.newRate;
        white.battlePassPoints = 34;
        // A rating unlike all the others, so taking the opponent's result for the own one would
        // show.
        black.rate = 999;
        f.manager->GameEnd(c.loseColor, c.reason, white, black);
        f.Advance(1);
        EXPECT_TRUE(f.manager->isGameEnded());
        EXPECT_TRUE(f.N().endGameArea->active);
        EXPECT_FLOAT_EQ(f.N().endGameArea->position.y, 0);
        EXPECT_FLOAT_EQ(f.N().endGameBackground->opacity, SceneStyle{}.gameEndAlphaTarget);
        EXPECT_FALSE(f.N().optionsArea->active);
        EXPECT_EQ(f.N().gameResult->text->key, c.key);
        EXPECT_EQ(f.N().rateUpdate->DisplayedText(), c.rateLine);
        EXPECT_EQ(f.N().gameEndResign->active, c.resignNote);
        EXPECT_EQ(f.N().gameEndDisconnect->active, c.disconnectNote);
        EXPECT_EQ(f.N().gameEndRateLimit->active, c.limitNote);
        EXPECT_EQ(f.N().rewardsRibbonPointsGO->active, c.rewards);
        if (c.rewards) {
            EXPECT_EQ(f.manager->rewardsRibbonPoints(), "34");
            EXPECT_EQ(f.manager->rewardsRibbonPointsDif(), "4");
        }
        // The new rating is also written to the user data, not just shown.
        EXPECT_EQ(f.gameData.userData.rate, c.newRate);
        EXPECT_EQ(f.device.sounds.back(), "match_end");
        // A later end changes nothing.
        GameEndPlayerInfo other;
        // A rating of 1 would be plain to see if the second end were let through. The lost
        // connection is tried after it, as that end comes by another way.
        other.rate = 1;
        f.manager->GameEnd(GameColor::Black, GameEndReason::Resign, other, other);
        f.manager->DisconnectedGameEnd();
        EXPECT_EQ(f.N().rateUpdate->DisplayedText(), c.rateLine);
        EXPECT_EQ(f.gameData.userData.rate, c.newRate);
    }
}

TEST(SceneManagerTest, ALostConnectionShowsADefeatWithoutRating) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    f.manager->Disconnected();
    // 0.9 and then 0.2 more seconds show that the end comes about one second after the loss and
    // not at once.
    f.Advance(0.9);
    EXPECT_FALSE(f.manager->isGameEnded());
    f.Advance(0.2);
    EXPECT_TRUE(f.manager->isGameEnded());
    EXPECT_EQ(f.N().gameResult->text->key, "UI_Defeat");
    EXPECT_EQ(f.N().gameResult->color, SceneStyle{}.alarmColor);
    EXPECT_TRUE(f.N().gameEndDisconnect->active);
    EXPECT_FALSE(f.N().rateImage->active);
    EXPECT_FALSE(f.N().gameEndRateLimit->active);
    EXPECT_EQ(f.N().rateUpdate->DisplayedText(), "");
    // No result came from the server, so the rating stays at the fixture's 1500 and the rating
    // line is empty.
    EXPECT_EQ(f.gameData.userData.rate, 1500);
}

TEST(SceneManagerTest, ClosingTheEndPanelLeavesTheBoardAndTheWayToTheMenu) {
    SceneFixture f;
    f.Load(KingsAndPieces());
    f.manager->GameEnd(GameColor::Black, GameEndReason::Resign, {}, {});
    f.Advance(1);
    f.manager->CloseEndGameBlock();
    f.Advance(1);
    EXPECT_FALSE(f.N().endGameBackground->active);
    // The closed panel rests four screen heights away; 960 is the height the fixture gives the
    // manager.
    EXPECT_FLOAT_EQ(f.N().endGameArea->position.y, -4 * 960.0f);
    EXPECT_TRUE(f.N().optionsArea->active);
    EXPECT_TRUE(f.N().buttonGoToMenu->active);
    // After the end the menu control takes the place of the options control, so resigning or
    // offering a draw is no longer within reach.
    EXPECT_FALSE(f.N().showOptions->active);
    f.manager->GoToMenu();
    // The scene does not change within the call; it is loaded once some time has passed, less than
    // the second advanced next.
    EXPECT_TRUE(f.device.scenes.empty());
    f.Advance(1);
    EXPECT_EQ(f.device.scenes, std::vector<std::string>{"Menu"});
}

TEST(SceneManagerTest, TheStoredLanguageIsSelectedByItsPosition) {
    struct Case {
        const char* code;
        std::vector<size_t> selected;
    };
    // A known code selects its position in the language list, 8 for ja and 12 for es. The word
    // default and an unknown code select nothing, so the language in use stays.
    for (const Case& c : {Case{"default", {}}, Case{"ja", {8}}, Case{"es", {12}}, Case{"xx", {}}}) {
        SceneFixture f;
        // Set after the fixture has built the manager, so the preference has to be read while Load
        // starts the screen.
        f.device.language = c.code;
        f.Load(KingsAndPieces());
        EXPECT_EQ(f.device.languages, c.selected) << c.code;
    }
}

}  // namespace
}  // namespace chess
