#pragma once
// Endpoint<C>: component C of one networked object, with a handler slot per call of C's table.
// On<Call>(handler) registers what runs where the call is delivered; Send<Call>(args...) makes
// the call (never running it here; it runs where it is delivered). Handlers take the call's
// parameters, optionally after a `const CallContext&` that names the sender.

#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/net/net_object.h"

namespace chess::net {

// The complete message of one call: header and arguments.
// Empty when an argument is past its limit.
template <typename C, typename CallT>
std::vector<uint8_t> EncodeCallArgs(ObjectId object, const typename CallT::Args& args) {
    static_assert(C::template kHas<CallT>, "the call belongs to this component");
    WireWriter w;
    WriteCallHeader(w, object, C::kId, CallT::kIndex);
    std::apply([&w](const auto&... a) { WriteAll(w, a...); }, args);
    if (!w.Ok())
        return {};
    return w.Take();
}

template <typename C, typename CallT, typename... A>
std::vector<uint8_t> EncodeCall(ObjectId object, A&&... args) {
    return EncodeCallArgs<C, CallT>(object, typename CallT::Args(std::forward<A>(args)...));
}

namespace detail {
template <typename Args>
struct HandlerOf;
template <typename... P>
struct HandlerOf<std::tuple<P...>> {
    using type = std::function<void(const CallContext&, const P&...)>;
};
template <typename CallList>
struct HandlerTuple;
template <typename... Calls>
struct HandlerTuple<std::tuple<Calls...>> {
    using type = std::tuple<typename HandlerOf<typename Calls::Args>::type...>;
};
}  // namespace detail

template <typename C>
class Endpoint final : public EndpointBase {
  public:
    explicit Endpoint(NetObject& object) : object_(object) {}

    template <typename CallT, typename F>
    void On(F handler) {
        static_assert(C::template kHas<CallT>, "the call belongs to this component");
        SetImpl(std::get<CallT::kIndex>(handlers_), std::move(handler),
                static_cast<typename CallT::Args*>(nullptr));
    }

    // Makes the call; false when the layer refused it (wrong role, nothing to send to, or an
    // argument past its limit), in which case nothing was sent.
    template <typename CallT, typename... A>
    bool Send(A&&... args) {
        std::vector<uint8_t> message = EncodeCall<C, CallT>(object_.Id(), std::forward<A>(args)...);
        const std::string name = std::string(C::kName) + "." + std::string(CallT::kName);
        return object_.Sink().SendCall(object_, CallT::kDirection, name, std::move(message));
    }

    // An observer call to one client only; false as for Send, or when that client is not
    // connected here.
    template <typename CallT, typename... A>
    bool SendTo(ConnectionId connection, A&&... args) {
        static_assert(CallT::kDirection == Direction::Observer, "only the server sends to one");
        std::vector<uint8_t> message = EncodeCall<C, CallT>(object_.Id(), std::forward<A>(args)...);
        const std::string name = std::string(C::kName) + "." + std::string(CallT::kName);
        return object_.Sink().SendCallTo(object_, connection, name, std::move(message));
    }

    NetObject& Object() const { return object_; }

    uint8_t ComponentId() const override { return C::kId; }
    std::string_view ComponentName() const override { return C::kName; }
    size_t CallCount() const override { return C::kCallCount; }
    std::string_view CallName(uint8_t index) const override { return C::CallName(index); }
    Direction CallDirection(uint8_t index) const override { return C::CallDirection(index); }

    DispatchResult Dispatch(uint8_t index, WireReader& args, const CallContext& ctx) override {
        return DispatchAt(index, args, ctx, std::make_index_sequence<C::kCallCount>{});
    }

  private:
    template <typename Slot, typename F, typename... P>
    static void SetImpl(Slot& slot, F handler, std::tuple<P...>*) {
        if constexpr (std::is_invocable_v<F&, const CallContext&, const P&...>) {
            slot = std::move(handler);
        } else {
            static_assert(std::is_invocable_v<F&, const P&...>,
                          "the handler takes the call's parameters");
            slot = [h = std::move(handler)](const CallContext&, const P&... p) mutable { h(p...); };
        }
    }

    template <size_t... I>
    DispatchResult DispatchAt(uint8_t index, WireReader& args, const CallContext& ctx,
                              std::index_sequence<I...>) {
        DispatchResult result = DispatchResult::Malformed;
        (void)((index == I ? (result = DispatchOne<I>(args, ctx), true) : false) || ...);
        return result;
    }

    template <size_t I>
    DispatchResult DispatchOne(WireReader& reader, const CallContext& ctx) {
        using CallT = std::tuple_element_t<I, typename C::CallList>;
        typename CallT::Args args;
        if (!ReadAll(reader, args))
            return DispatchResult::Malformed;
        // A copy, so a handler that ends its own object does not pull the slot from under itself.
        auto handler = std::get<I>(handlers_);
        if (!handler)
            return DispatchResult::NoHandler;
        std::apply([&](const auto&... a) { handler(ctx, a...); }, args);
        return DispatchResult::Handled;
    }

    NetObject& object_;
    typename detail::HandlerTuple<typename C::CallList>::type handlers_;
};

}  // namespace chess::net
