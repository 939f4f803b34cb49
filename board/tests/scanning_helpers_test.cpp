// The scanning helpers themselves, driven directly by a probe piece: what each adds, where it
// stops, and the scratch place it leaves behind.

#include "board_test_support.h"

namespace chess::testing {
namespace {

// A White piece that only runs the helpers it is asked to run.
class Probe final : public Piece {
  public:
    explicit Probe(Board& board) : Piece(board, GameColor::White, PieceType::Neither) {}
    // Returns the list as it stands without scanning, since the tests fill it through the wrappers
    // below.
    const Places& GetLegalPlacesToMove(Place&) override { return possibleMoves(); }

    // Like the other wrappers, it clears the list first so that the text shows the places of this
    // one call. The tests reuse one probe for several calls.
    std::string Step(const Place& start, int dn, int ds) {
        ClearPlaces();
        CheckPlaceForMove(start, dn, ds);
        return Written();
    }
    std::string Cannon(const Place& start, int vn, int vs, int length) {
        ClearPlaces();
        CheckDirectionForCannonMoves(vn, vs, start, length);
        return Written();
    }
    std::string Ride(const Place& start, int vn, int vs, int length) {
        ClearPlaces();
        CheckDirectionForMoves(vn, vs, start, length);
        return Written();
    }
    std::string PeaceRide(const Place& start, int vn, int vs, int length) {
        ClearPlaces();
        CheckDirectionForPeaceMoves(vn, vs, start, length);
        return Written();
    }

  private:
    // Keeps the order in which the helper added the places, so the expected texts check that order
    // too.
    std::string Written() const {
        std::vector<std::string> parts;
        for (const Place* place : possibleMoves())
            parts.push_back(FormatPlace(place->positionNumber, place->positionSymbol));
        return Join(parts);
    }
};

// From [0, 0], the step (1, 1) lands on an enemy and is listed, (-1, 0) falls below row 0, and (0,
// 8) is one column past the last, 7.
TEST(ScanningHelpers, StepOffTheBoardAddsNothing) {
    TestBoard b(Sparse({{1, 1, "B1"}}));
    Probe probe(b.board);
    EXPECT_EQ(probe.Step(b.At(0, 0), 1, 1), "[1, 1]");
    EXPECT_EQ(probe.Step(b.At(0, 0), -1, 0), "");
    EXPECT_EQ(probe.Step(b.At(0, 0), 0, 8), "");
}

// A length of 0 neither means unlimited nor adds nothing: it gives the same single place as 1.
TEST(ScanningHelpers, LengthZeroOrOneIsOneStep) {
    TestBoard b(Sparse({}));
    Probe probe(b.board);
    EXPECT_EQ(probe.Ride(b.At(0, 0), 0, 1, 0), "[0, 1]");
    EXPECT_EQ(probe.Ride(b.At(0, 0), 0, 1, 1), "[0, 1]");
    EXPECT_EQ(probe.PeaceRide(b.At(0, 0), 0, 1, 0), "[0, 1]");
    EXPECT_EQ(probe.Cannon(b.At(0, 0), 0, 1, 0), "[0, 1]");
    EXPECT_EQ(probe.Ride(b.At(0, 0), 0, 1, 3), "[0, 1] [0, 2] [0, 3]");
}

// The hiding piece on [0, 2] doesn't block the ride and its place is listed like an empty one. The
// visible pawn on [0, 4] ends the ride and is left out, although it is an enemy.
TEST(ScanningHelpers, PeaceRideStopsAtTheFirstPieceWithoutIt) {
    TestBoard b(Sparse({{0, 2, "W11hm"}, {0, 4, "B1"}}));
    Probe probe(b.board);
    EXPECT_EQ(probe.PeaceRide(b.At(0, 0), 0, 1, 7), "[0, 1] [0, 2] [0, 3]");
}

// The piece on [0, 2] is the one jumped over: neither it nor the empty places behind it are
// listed, but the next enemy, on [0, 5], is. The length counts from the start and includes the
// jump, so 5 just reaches that enemy and 4 doesn't.
TEST(ScanningHelpers, CannonRideStaysWithinItsLength) {
    TestBoard b(Sparse({{0, 2, "B1"}, {0, 5, "B2"}}));
    Probe probe(b.board);
    EXPECT_EQ(probe.Cannon(b.At(0, 0), 0, 1, 7), "[0, 1] [0, 5]");
    EXPECT_EQ(probe.Cannon(b.At(0, 0), 0, 1, 4), "[0, 1]");
    EXPECT_EQ(probe.Cannon(b.At(0, 0), 0, 1, 5), "[0, 1] [0, 5]");
    EXPECT_EQ(probe.Cannon(b.At(0, 0), 0, 1, 2), "[0, 1]");
}

}  // namespace
}  // namespace chess::testing
