#pragma once
// PieceInfoManager: the piece panel of the squad editor. Tapping a piece opens its description
// (the paragraphs and example boards of PieceInfoCreator) with, for every kind but the King and
// the Pawn, the crafting block above it: destroy one owned piece for its rareness's
// destroyValue in dust, or create one for its createCost. Destroying stops at the kind's entry
// of the destroy constraints and at zero; a control that is refused is dimmed and says why.
// Each change is stored at once (marked for the cloud save); after the menu guide it is also
// reported to the game backend as the player event "PieceChanged". The resources line blinks
// and then shows the new counts.
//
// Node structure (a page of the menu's extra-tab layer, inactive until opened):
//   PieceInfoArea
//     Title                          the kind's name
//     CloseBlock/Close               slides the panel out (the guide presses it)
//     Description/Content            pieceDescriptionScrollRect; first element:
//       CreateDestroyBlock
//         Resources                  ResourcesPiece, ResourcesPieceAmount, ResourcesDustAmount
//         Controls/Destroy           destroyCG: picture, DestroyPieceText, DestroyDustText
//         Controls/Create            createCG: picture, CreatePieceText, CreateDustText
//         DestroyRefusal, CreateRefusal

#include <functional>
#include <optional>

#include "data/game_data.h"
#include "match_screen/board_screen_view.h"
#include "match_screen/piece_info_creator.h"
#include "menu/sg_piece_block.h"
#include "platform/backend/backend_client.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/tween.h"

namespace chess {

// What the panel reaches outside itself. Empty hooks are left out.
struct PieceInfoLinks {
    std::function<void()> markForSave;
    std::function<void()> playMainButtonSound;
    std::function<void(ui::Node&)> showExtraTab;
    std::function<void(ui::Node&)> hideExtraTab;
    std::function<void()> makeSquadDefault;  // the squad lost a piece it held
    std::function<void()> resourcesChanged;  // the dust and the stock as the tabs show them
};

struct PieceInfoSettings {
    double resourcesAnimationSpeed = 0.15;
    ui::Color normalDustColor = ui::Color::Hex(0x3d6ea8);
};

class PieceInfoManager {
  public:
    // The panel is built under `extraTabs`; `backend` (may be null) receives the events.
    PieceInfoManager(ui::Node& extraTabs, ui::Vec2 canvasSize, GameData& data, ui::Tweens& tweens,
                     Scheduler& scheduler, BackendClient* backend, PieceInfoLinks links,
                     PieceInfoSettings settings = {}, BoardScreenStyle pieceStyle = {});
    ~PieceInfoManager();
    PieceInfoManager(const PieceInfoManager&) = delete;
    PieceInfoManager& operator=(const PieceInfoManager&) = delete;

    // Fills the panel for the block's kind and slides it in.
    void LoadPieceInfo(SGPieceBlock& currentPieceBlock);
    void CreatePiece();
    void DestroyPiece();
    // Closes the panel at once (the squad editor's refresh); the open block is forgotten.
    void HidePieceInfoArea();

    bool CanDestroy() const;
    bool CanCreate() const;

    ui::Node& pieceInfoArea() const { return *pieceInfoArea_; }
    ui::Node& pieceDescriptionScrollRect() const { return *description_; }
    ui::Node& closeBlock() const { return *closeBlock_; }
    ui::Node& createDestroyBlock() const { return *createDestroyBlock_; }
    ui::Node& destroyCG() const { return *destroyCG_; }
    ui::Node& createCG() const { return *createCG_; }
    ui::Node& destroyPieceText() const { return *destroyPieceText_; }
    ui::Node& destroyDustText() const { return *destroyDustText_; }
    ui::Node& createDustText() const { return *createDustText_; }
    ui::Node& resourcesDustAmount() const { return *resourcesDustAmount_; }
    ui::Node& resourcesPieceAmount() const { return *resourcesPieceAmount_; }
    ui::Node& destroyRefusal() const { return *destroyRefusal_; }
    ui::Node& createRefusal() const { return *createRefusal_; }
    PieceType currentPieceType() const { return currentPieceType_; }

  private:
    void BuildCreateDestroyBlock(ui::Node& content, float width);
    void CheckPieceInfoConstraints();
    void ChangePieceDustAmount(int pieceDiff, int dustDiff);
    void BlinkResources();
    void ShowResources(int pieceAmount, int dustAmount);
    int OwnedCount() const;
    int CreateCost() const;
    int DestroyValue() const;

    GameData& data_;
    ui::Tweens& tweens_;
    Scheduler& scheduler_;
    BackendClient* backend_;
    PieceInfoLinks links_;
    PieceInfoSettings settings_;
    BoardScreenStyle pieceStyle_;
    RoutineGroup routines_;
    // Answers of the backend may arrive after this panel is gone; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    ui::Node* pieceInfoArea_;
    ui::Node* closeBlock_;
    ui::Node* description_;
    ui::Node* createDestroyBlock_ = nullptr;
    ui::Node* destroyCG_ = nullptr;
    ui::Node* createCG_ = nullptr;
    ui::Node* pieceDestroyPicture_ = nullptr;
    ui::Node* pieceCreatePicture_ = nullptr;
    ui::Node* pieceResourcesPicture_ = nullptr;
    ui::Node* destroyPieceText_ = nullptr;
    ui::Node* destroyDustText_ = nullptr;
    ui::Node* createPieceText_ = nullptr;
    ui::Node* createDustText_ = nullptr;
    ui::Node* resourcesDustAmount_ = nullptr;
    ui::Node* resourcesPieceAmount_ = nullptr;
    ui::Node* destroyRefusal_ = nullptr;
    ui::Node* createRefusal_ = nullptr;
    std::optional<PieceInfoCreator> pieceInfoCreator_;

    SGPieceBlock* currentPieceBlock_ = nullptr;
    PieceType currentPieceType_ = PieceType::Neither;
    const PieceTypeParameters* currentPieceTypeParameters_ = nullptr;
    const RarenessTypeParameters* currentRarenessTypeParameters_ = nullptr;
};

}  // namespace chess
