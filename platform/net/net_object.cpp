/*
 * Finds an object's endpoint by a linear scan of component ids, null if absent.
 */
#include "platform/net/net_object.h"

namespace chess::net {

EndpointBase* NetObject::FindComponent(uint8_t componentId) const {
    for (const auto& e : endpoints_)
        if (e->ComponentId() == componentId)
            return e.get();
    return nullptr;
}

}  // namespace chess::net
