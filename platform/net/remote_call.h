#pragma once
// The declaration of remote calls. Each component that takes remote calls declares them once,
// as one table: Component<name, id, Call<index, name, direction, parameter types...>...>.
// Encoding, checked decoding, the role checks and the log names all follow from that table;
// no code parses a call's bytes by hand.
//
//   using BoardCalls = Component<"Board", 1,
//       Call<0, "BothPlayersConnected", Direction::Observer, std::vector<PieceType>, ...>,
//       Call<1, "MakeObserverMove", Direction::Observer, GameColor, int32_t, ...>>;

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/net/codec.h"

namespace chess::net {

// Server: made by a client, carried out by the server's copy of the object.
// Observer: made by the server, carried out by the copy on every client.
enum class Direction : uint8_t { Server, Observer };

inline constexpr std::string_view DirectionName(Direction d) {
    return d == Direction::Server ? "server call" : "observer call";
}

// A string usable as a template argument.
template <size_t N>
struct FixedName {
    char text[N]{};
    constexpr FixedName(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view View() const { return std::string_view(text, N - 1); }
};

template <uint8_t Index, FixedName Name, Direction Dir, WireType... Params>
struct Call {
    static constexpr uint8_t kIndex = Index;
    static constexpr std::string_view kName = Name.View();
    static constexpr Direction kDirection = Dir;
    using Args = std::tuple<Params...>;
};

template <typename T>
struct IsCall : std::false_type {};
template <uint8_t I, FixedName N, Direction D, typename... P>
struct IsCall<Call<I, N, D, P...>> : std::true_type {};

template <FixedName Name, uint8_t Id, typename... Calls>
struct Component {
    static_assert((IsCall<Calls>::value && ...), "a component lists Call<> declarations");
    static constexpr std::string_view kName = Name.View();
    static constexpr uint8_t kId = Id;
    static constexpr size_t kCallCount = sizeof...(Calls);
    using CallList = std::tuple<Calls...>;

    // Calls are indexed from 0 in the order listed, so the table reads like the protocol.
    static constexpr bool IndexesInOrder() {
        uint8_t expected = 0;
        return ((Calls::kIndex == expected++) && ... && true);
    }
    static_assert(IndexesInOrder(), "call indexes count from 0 in the order listed");

    template <typename C>
    static constexpr bool kHas = (std::is_same_v<C, Calls> || ...);

    static constexpr std::string_view CallName(size_t index) {
        constexpr std::string_view names[] = {Calls::kName..., ""};
        return index < kCallCount ? names[index] : std::string_view{};
    }
    static constexpr Direction CallDirection(size_t index) {
        constexpr Direction directions[] = {Calls::kDirection..., Direction::Server};
        return directions[index < kCallCount ? index : kCallCount];
    }
};

}  // namespace chess::net
