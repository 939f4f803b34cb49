/*
 * Builds the menu scene and ties its managers together. One MenuScreen is made for each load of
 * the scene; it first builds the nodes, then the managers over them, and gives the managers
 * structs of lambdas through which they reach one another. The sign-in raises startMenu once the
 * player's data is in, and OnReadyToPlay then fills the tabs, starts the menu and opens the friend
 * matchmaking. The sheet loader, started at the end of the constructor, feeds the matchmaking and
 * the battle pass and enables the play control.
 */
#include "menu/menu_scene.h"

#include <memory>

#include "match_screen/game_play_scene.h"
#include "menu/backend_loader.h"
#include "menu/battle_pass_layout.h"
#include "menu/buttle_pass_manager.h"
#include "menu/collection_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/login_register_layout.h"
#include "menu/login_register_manager.h"
#include "menu/match_making_panels.h"
#include "menu/menu_layout.h"
#include "menu/menu_style.h"
#include "menu/new_pieces_manager.h"
#include "menu/piece_info_manager.h"
#include "platform/random/random.h"

namespace chess {

namespace {

// Everything one load of the scene builds; it goes with the scene.
class MenuScreen {
  public:
    // The members are built in the order of their declaration, not of this list, and many link
    // lambdas reach members that come later. That works because a lambda reads `this` only when it
    // is called, so no manager may call such a link from its own constructor. A new manager has to
    // be declared after whatever it takes by reference.
    MenuScreen(MenuContext& c, ui::Node& root)
        : c_(c),
          nodes_(BuildMenuScreen(root, c.ui.WorldSize())),
          signInNodes_(BuildLoginRegisterScreen(root, c.ui.WorldSize())),
          battlePassNodes_(BuildBattlePassTab(*nodes_.newPiecesArea)),
          newPieceNodes_(BuildNewPieceArea(*nodes_.panels)),
          matchNodes_(BuildMatchMakingPanels(nodes_)),
          cloud_(c.scheduler, c.backend, c.data, c.events, c.preferences),
          collection_(*nodes_.startGameArea, c.data, c.tweens, c.scheduler, CollectionLinksFor()),
          pieceInfo_(*nodes_.extraTabs, c.ui.WorldSize(), c.data, c.tweens, c.scheduler, &c.backend,
                     PieceInfoLinksFor()),
          menu_(nodes_, c.data, c.tweens, c.scheduler, c.focus, MenuLinksFor(), GuideTargets(),
                MenuSettings{c.sheets.storeLink}),
          buttlePass_(battlePassNodes_, c.data, BattlePassLinksFor()),
          newPieces_(newPieceNodes_, c.data, c.scheduler, random_, buttlePass_,
                     NewPiecesLinksFor()),
          signIn_(signInNodes_, c.data, c.backend, c.preferences, c.deviceId, c.events, c.tweens,
                  LoginLinksFor()),
          matchMaking_(c.scheduler, c.backend, c.data, c.matchmaking, MatchMakingScreenOfMenu()),
          sheets_(c.scheduler, c.web, c.data, c.events, c.linkOpener, c.sheets, SheetScreen(),
                  SheetMatchmaking()),
          profileParts_(ProfilePartsFor()),
          profile_(c.profileTab ? c.profileTab(profileParts_) : nullptr) {
        // Set in the body, when all members exist, because the listener uses menu_, collection_
        // and profile_, which are built after cloud_. profile_ is null when the context brings no
        // profileTab factory, hence the check here and in the other links.
        cloud_.SetEnterCountListener([this](int count) {
            menu_.enterCount = count;
            // The statistics come after the texts: the rating shown follows them.
            collection_.ShowPlayerResources();
            if (profile_)
                profile_->ShowPlayer();
        });
        // startMenu_ is declared last and so destroyed first, before the managers that
        // OnReadyToPlay uses.
        startMenu_ = c.events.startMenu.Subscribe([this] { OnReadyToPlay(); });
        collection_.playButton().OnClick([this] { Play(); });
        matchNodes_.searchBackButton->OnClick([this] { matchMaking_.BackButton(); });
        matchNodes_.acceptButton->OnClick([this] { matchMaking_.AcceptInvitationToFight(); });
        matchNodes_.declineButton->OnClick([this] { matchMaking_.CancelInvitationToFight(); });
        collection_.playButton().interactable = false;  // until the other parameters are in
        nodes_.updateButton->OnClick([this] { sheets_.GoToStore(); });
        // Start comes last because the loader can enable the play control through SheetScreen. Run
        // earlier, its answer could be undone by the line that disables the control.
        sheets_.Start();
    }

  private:
    // Runs on startMenu, when the player's data has been loaded, so the display name and the squad
    // can be read. The order matters for the guide: menu_.OnReadyToPlay looks for blocks that the
    // two calls before it set up.
    void OnReadyToPlay() {
        nodes_.headerName->SetText(c_.data.userData.displayName);
        newPieces_.NewPiecesInit();
        // The squad editor's blocks stand before the guide looks for them.
        collection_.RefreshCollection();
        menu_.OnReadyToPlay();
        matchMaking_.FriendMatchMakingInit();
    }

    // The match starts from the squad as saved now.
    void Play() {
        menu_.PlayMainButtonSound();
        cloud_.SaveAllOnBackend();
        matchMaking_.PlayButton();
    }

    // Completes the hooks from MatchMakingScreenFor with the two that need the scene: whether
    // invitations may be shown, and the save. The result goes to matchMaking_, which is built
    // before the profile tab.
    MatchMakingScreen MatchMakingScreenOfMenu() {
        MatchMakingScreen screen =
            MatchMakingScreenFor(matchNodes_, menu_, [this] { LoadGamePlay(); });
        screen.isInviteToFightAvailable = [this] {
            // The profile tab's toggle that lets invitations be shown, when the tab has one.
            const ui::Node* toggle = nodes_.profileArea->FindDeep("InviteToFight");
            // A missing node, or a node without a toggle, counts as yes, so only a toggle that
            // exists and is off holds invitations back. The lookup is made on each call because
            // the profile tab does not exist yet when this hook is set.
            return !toggle || !toggle->toggle || toggle->toggle->isOn;
        };
        screen.saveAll = [this] { cloud_.SaveAllOnBackend(); };
        return screen;
    }

    void LoadGamePlay() {
        // The load is handed to HideCanvas as its callback and not called here, so the scene
        // changes only once the menu has been hidden.
        menu_.HideCanvas([this] { c_.scenes.Load("GamePlay"); });
    }

    MenuLinks MenuLinksFor() {
        MenuLinks links;
        links.playSound = [this](const std::string& sound) { c_.sound.Play(sound); };
        links.isNetworkReachable = [this] {
            // The last reading, and a fresh one started for the next look.
            const bool reachable = c_.reachability.IsReachable();
            // What this check finds is for the next call. If the connection drops now, this call
            // still returns the earlier reading and a later one reports the loss.
            c_.reachability.Check();
            return reachable;
        };
        links.openLink = [this](const std::string& link) { c_.linkOpener.Open(link); };
        links.loadScene = [this](const std::string& scene) { c_.scenes.Load(scene); };
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.newPiecesChosen = [this] { newPieces_.OnTabChoosed(); };
        links.startGameChosen = [this] { collection_.RefreshCollection(); };
        links.profileChosen = [this] {
            if (profile_)
                profile_->OnTabChoosed();
        };
        links.onUnfocus = [this] { matchMaking_.OnUnFocus(); };
        links.onFocus = [this] { matchMaking_.OnFocus(); };
        // A lost connection ends both kinds of matchmaking, the search for an opponent and the
        // routine for friends' invitations.
        links.onConnectionLost = [this] {
            matchMaking_.CancelMatchMaking();
            matchMaking_.StopFriendRoutine();
        };
        return links;
    }

    // Tells the guide which node each stage points at. It runs while menu_ is being built and
    // takes addresses from collection_, pieceInfo_ and the node structs, so all of these must stay
    // declared above menu_.
    MenuGuideTargets GuideTargets() {
        MenuGuideTargets t;
        // These stages only explain something, so their target is the comment itself and not a
        // control of the menu. at() throws on a missing key, so BuildGuide must have made a
        // comment for each of them.
        for (TutorialStage stage : {TutorialStage::TutorialInfo, TutorialStage::GameCyscleInfo,
                                    TutorialStage::OtherTabsInfo, TutorialStage::WhoWhitePlayed})
            t.tutorialButtons[stage] = nodes_.tutorialComments.at(stage);
        t.tutorialButtons[TutorialStage::NewPieceTab] = nodes_.newPiecesTab;
        t.tutorialButtons[TutorialStage::StartGameTab] = nodes_.startGameTab;
        // The reveal panel's block with the new piece; the panel's closing moves the guide on.
        t.tutorialButtons[TutorialStage::CloseNewPiece] = newPieceNodes_.newPieceBlock;
        // Stages in this set are moved on by another manager through its chooseNextTutorialButton
        // link, not by the tap on the target. Leaving a stage out would let the tap advance the
        // guide as well.
        t.advancedElsewhere.insert(TutorialStage::CloseNewPiece);
        // The squad editor's change control, whose editing mode moves the guide on once it has
        // faded in; the piece panel's close control; the save.
        t.tutorialButtons[TutorialStage::ChangeSquad] = &collection_.changeSquadButton();
        t.advancedElsewhere.insert(TutorialStage::ChangeSquad);
        t.tutorialButtons[TutorialStage::HidePieceInfo] = &pieceInfo_.closeBlock();
        t.tutorialButtons[TutorialStage::SaveSquad] = &collection_.confirmSquadChangesButton();
        // Where the gain block of the rewards track will stand.
        t.areas = {{TutorialStage::GetNewPiece, battlePassNodes_.track}};
        t.futurePieces = battlePassNodes_.track;
        t.squadParameters = &collection_.squadParameters();
        t.collectionScrollRect = &collection_.collectionScrollRect();
        t.pieceDescriptionScrollRect = &pieceInfo_.pieceDescriptionScrollRect();
        // Gains and squad blocks are looked up on demand and not stored as nodes: buttlePass_ is
        // not built yet at this point, and the rewards track can be rebuilt later. Both lookups
        // return null when there is no such block, and the guide has to expect that.
        t.findGain = [this](GainID id) -> ui::Node* {
            const BattlePassGainScript* gain = buttlePass_.FindGain(id);
            return gain ? &gain->Block() : nullptr;
        };
        t.findSquadBlock = [this](PieceType type) -> ui::Node* {
            SGPieceBlock* block = collection_.BlockOf(type);
            return block ? &block->node() : nullptr;
        };
        return t;
    }

    BattlePassLinks BattlePassLinksFor() {
        BattlePassLinks links;
        // newPieces_ takes buttlePass_ by reference and is built after it, so the way back from
        // the battle pass to the new pieces can only be a link.
        links.getPiece = [this] { return newPieces_.GetPiece(); };
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.checkNewPieces = [this] { menu_.CheckNewPieces(); };
        links.newPiecesInit = [this] { newPieces_.NewPiecesInit(); };
        links.onRebuilt = [this] { menu_.OnRewardsTrackRebuilt(); };
        return links;
    }

    NewPiecesLinks NewPiecesLinksFor() {
        NewPiecesLinks links;
        links.playSound = [this](const std::string& sound) { c_.sound.Play(sound); };
        links.showPanel = [this](ui::Node& panel) { menu_.ShowExtraAreaWithBackground(panel); };
        // `done` is passed on to the menu shell, so the new-pieces manager continues when the
        // shell has hidden the panel and not right after this call.
        links.hidePanel = [this](ui::Node& panel, std::function<void()> done) {
            menu_.HideExtraAreaWithBackground(panel, std::move(done));
        };
        links.saveAll = [this] { cloud_.SaveAllOnBackend(); };
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.chooseNextTutorialButton = [this] { menu_.ChooseNextTutorialButton(); };
        return links;
    }

    CollectionLinks CollectionLinksFor() {
        CollectionLinks links;
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.playMainButtonSound = [this] { menu_.PlayMainButtonSound(); };
        links.playSound = [this](const char* sound) { c_.sound.Play(sound); };
        // The collection opens and closes the piece panel, and the panel calls back through
        // makeSquadDefault and resourcesChanged. Links on both sides allow this circle although
        // pieceInfo_ is built after collection_.
        links.hidePieceInfoArea = [this] { pieceInfo_.HidePieceInfoArea(); };
        links.loadPieceInfo = [this](SGPieceBlock& block) { pieceInfo_.LoadPieceInfo(block); };
        links.isAnimationCompleted = [this] { return menu_.isAnimationCompleted(); };
        links.chooseNextTutorialButton = [this] { menu_.ChooseNextTutorialButton(); };
        return links;
    }

    PieceInfoLinks PieceInfoLinksFor() {
        PieceInfoLinks links;
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.playMainButtonSound = [this] { menu_.PlayMainButtonSound(); };
        links.showExtraTab = [this](ui::Node& area) { menu_.ShowExtraTab(area); };
        links.hideExtraTab = [this](ui::Node& area) { menu_.HideExtraTab(area); };
        links.makeSquadDefault = [this] { collection_.MakeSquadDefault(); };
        links.resourcesChanged = [this] { collection_.ShowPlayerResources(); };
        return links;
    }

    // Passes values read from the sheets on to the managers that use them: the mode and the build
    // id to the matchmaking, and the date to the battle pass, which decides itself whether to
    // refresh.
    SheetLoaderMatchmaking SheetMatchmaking() {
        SheetLoaderMatchmaking matchmaking;
        matchmaking.setMultiplayerMode = [this](MultiplayerMode mode) {
            matchMaking_.SetMultiplayerMode(mode);
        };
        matchmaking.setBuildID = [this](const std::string& id) { matchMaking_.SetBuildID(id); };
        matchmaking.checkBattlePassForRefresh = [this](const std::string& date) {
            buttlePass_.CheckBattlePassForRefresh(date);
        };
        return matchmaking;
    }

    // Sends the sign-in's requests to the cloud save and the menu shell. A new account goes
    // through saveStartData, where `manual` is the isManualRegister flag, and the stored data of a
    // player comes through loadPlayerData.
    LoginLinks LoginLinksFor() {
        LoginLinks links;
        links.saveStartData = [this](bool manual) { cloud_.SaveStartData(manual); };
        links.loadPlayerData = [this] { cloud_.LoadPlayerData(); };
        links.markForSave = [this] { cloud_.MarkForSave(); };
        links.loadScene = [this](const std::string& scene) { c_.scenes.Load(scene); };
        links.playButtonSound = [this] { menu_.PlayMainButtonSound(); };
        links.showExtraTab = [this](ui::Node& area) { menu_.ShowExtraTab(area); };
        links.hideExtraTab = [this](ui::Node& area) { menu_.HideExtraTab(area); };
        links.updateAccountControls = [this] {
            if (profile_)
                profile_->OnLinkAccountChoosen();
        };
        return links;
    }

    // Called while profileParts_ is being built, after the managers named here, so only profile_
    // itself is still missing. The factory receives the member and not a temporary, and
    // profileParts_ is declared before profile_ so that the parts outlive the tab.
    ProfileTabParts ProfilePartsFor() {
        ProfileTabParts parts(*nodes_.profileArea, c_.data, c_.events, c_.backend, c_.preferences,
                              c_.scheduler);
        parts.playMainButtonSound = [this] { menu_.PlayMainButtonSound(); };
        parts.markForSave = [this] { cloud_.MarkForSave(); };
        parts.saveAllOnBackend = [this] { cloud_.SaveAllOnBackend(); };
        parts.loadLinkMailRegime = [this] { signIn_.LoadLinkMailRegime(); };
        parts.logOutAnyway = [this] { signIn_.LogOutAnyway(); };
        parts.drawNewPieces = [this](int furtherPieces) {
            // The count is set before the draw, so that GetPiece already knows how many pieces
            // follow. With furtherPieces = 2 the count is 2 when the single GetPiece call here
            // runs.
            newPieces_.SetExtraPieceCount(furtherPieces);
            newPieces_.GetPiece();
        };
        parts.inviteFriend = [this](const std::string& friendName) {
            matchMaking_.CreateLobbyForFriend(friendName);
        };
        parts.displayNameChanged = [this] {
            // The header holds its own copy of the name, set in OnReadyToPlay, so a change of the
            // name has to be written there again.
            nodes_.headerName->SetText(c_.data.userData.displayName);
        };
        parts.kingThreatPreference = kShowKingThreatPreference;
        return parts;
    }

    SheetLoaderScreen SheetScreen() {
        SheetLoaderScreen screen;
        screen.showTechnicalMaintenance = [this](bool shown) {
            nodes_.areaTechnicalMaintenance->SetActive(shown);
        };
        screen.showUpdateApp = [this](bool shown) { nodes_.areaUpdateApp->SetActive(shown); };
        // Undoes the constructor's interactable = false; no other line in this scene enables the
        // control.
        screen.enablePlayButton = [this] { collection_.playButton().interactable = true; };
        screen.playButtonSound = [this] { menu_.PlayMainButtonSound(); };
        return screen;
    }

    // Held by reference, and the lambdas use it for as long as the screen lives, so the context
    // must outlive the scene.
    MenuContext& c_;
    MenuNodes nodes_;
    LoginRegisterNodes signInNodes_;
    BattlePassNodes battlePassNodes_;
    NewPieceAreaNodes newPieceNodes_;
    MatchMakingNodes matchNodes_;
    BackendLoader cloud_;
    CollectionManager collection_;
    PieceInfoManager pieceInfo_;
    GeneralMenuManager menu_;
    // Declared above newPieces_, which takes the generator by reference.
    Random random_{ClockSeed()};
    ButtlePassManager buttlePass_;
    NewPiecesManager newPieces_;
    LoginRegisterManager signIn_;
    MatchMakingManager matchMaking_;
    SheetLoader sheets_;
    ProfileTabParts profileParts_;
    std::unique_ptr<ProfileTab> profile_;
    net::Subscription startMenu_;
};

}  // namespace

void RegisterMenuScene(MenuContext& context) {
    // The builder runs on every load of the scene and makes a fresh MenuScreen, which the scene
    // owns and destroys with itself. It captures the context by reference, so the context must
    // live as long as the scene stays registered.
    context.scenes.Register(kMenuScene, [&context](ui::Scene& scene) {
        scene.Own(std::make_unique<MenuScreen>(context, scene.Root()));
    });
}

}  // namespace chess
