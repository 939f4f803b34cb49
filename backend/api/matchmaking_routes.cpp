// The matchmaking queue: tickets, their state, matches and cancelling.
#include "backend/accounts/validation.h"
#include "backend/api/multiplayer.h"

namespace chess::backend {

namespace {

// In seconds. CreateTicket accepts 1 to 600 and adds the value to the creation time.
constexpr int64_t kGiveUpMax = 600;
constexpr size_t kLatenciesMax = 16;
// In milliseconds, and inclusive. The limit is tested on the double before the cast, so the cast
// to an integer cannot overflow.
constexpr int64_t kLatencyMax = 100000;
constexpr int64_t kRateMax = 1000000;

// Sends the 404 itself when the name is not the configured queue, so a caller only has to return
// on false.
bool KnownQueue(Multiplayer& mp, const std::string& queue, httplib::Response& res) {
    if (queue == mp.ctx.settings.matchmakingQueue)
        return true;
    SendError(res, {404, "QueueNotFound", "No matchmaking queue has this name."});
    return false;
}

// Latencies: [{"region": NAME, "latency": MS}, ...] with 1 to kLatenciesMax entries.
bool ReadLatencies(const json& attributes, std::vector<RegionLatency>& out) {
    const auto found = attributes.find("Latencies");
    if (found == attributes.end() || !found->is_array() || found->empty() ||
        found->size() > kLatenciesMax) {
        return false;
    }
    for (const json& entry : *found) {
        // The tests run left to right for a reason: on a const json, operator[] needs the key to
        // exist, so contains comes before each lookup. On a false return, out may already hold the
        // entries read so far; CreateTicket then drops the whole ticket.
        if (!entry.is_object() || !entry.contains("region") || !entry["region"].is_string() ||
            !entry.contains("latency") || !entry["latency"].is_number()) {
            return false;
        }
        const std::string region = entry["region"];
        const double latency = entry["latency"];
        // The range is checked before the fraction is cut off: 35.9 is stored as 35 and 100000
        // still passes, while 100000.5 is refused.
        if (!IsValidName(region) || !(latency >= 0 && latency <= kLatencyMax))
            return false;
        out.push_back({region, static_cast<int64_t>(latency)});
    }
    return true;
}

// Only reads the record. The end by timeout is worked out from now on each call, so now has to
// come from the same clock as createdAt and giveUpAt.
json TicketStatus(const TicketRecord& ticket, int64_t now) {
    json out = {{"ticketId", ticket.ticketId},
                {"queueName", ticket.queueName},
                {"creator", {{"entity", EntityJson(ticket.entityId)}}},
                {"createdAt", ticket.createdAt},
                {"giveUpAt", ticket.giveUpAt}};
    switch (ticket.state) {
        // Both states read as waiting, but only a Waiting ticket can time out here. With giveUpAt
        // 1060, a Waiting ticket reads as waiting at 1059 and as Canceled at 1060; one in Pairing
        // still reads as waiting at 1060, because it is already being given a match.
        case TicketState::Waiting:
        case TicketState::Pairing:
            // A ticket past its give-up time reads as ended before the next pairing step
            // writes it.
            if (ticket.state == TicketState::Waiting && now >= ticket.giveUpAt) {
                out["status"] = "Canceled";
                out["cancellationReason"] = "Timeout";
            } else {
                out["status"] = "WaitingForMatch";
            }
            break;
        case TicketState::Matched:
            out["status"] = "Matched";
            // A ticket must have its matchId by the time it is Matched, since the value is
            // dereferenced without a test.
            out["matchId"] = *ticket.matchId;
            break;
        case TicketState::Canceled:
            out["status"] = "Canceled";
            out["cancellationReason"] = ticket.cancellationReason;
            break;
    }
    return out;
}

// Players are paired by the rating the backend keeps, never by the one a ticket claims. A
// player with none yet counts with the claim, within what a new account may give itself.
int64_t StoredRate(Multiplayer& mp, const std::string& accountId, double claimed) {
    // Only "Rate" is asked for, so the first row is the rating, and it is returned even above the
    // new-player limit. Without a row, a claim of 1800 under a limit of 1500 counts as 1500, and a
    // claim of 1200.7 as 1200.
    const auto stored = mp.ctx.store.GetStatistics(accountId, {"Rate"});
    if (!stored.empty())
        return stored.front().value;
    return std::min(static_cast<int64_t>(claimed),
                    static_cast<int64_t>(mp.ctx.settings.newPlayerRateMax));
}

// The body is read before the caller is authorized because the entity to check is inside it. Each
// failing step has already sent its answer, and nothing is stored until all checks have passed.
void CreateTicket(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const json* entity = EntityOf(*body, "creator");
    // A missing creator or entity is passed on as null, which AuthorizeEntity answers as an
    // invalid entity, but only after the sign-in check.
    const auto caller = AuthorizeEntity(mp.ctx, req, res, entity ? *entity : json());
    if (!caller)
        return;
    const auto queue = TextMember(*body, "queueName", res);
    if (!queue || !KnownQueue(mp, *queue, res))
        return;
    const auto giveUp = body->find("giveUpAfterSeconds");
    // The integer test comes first, so 30.5 or "30" is refused before the range is looked at.
    if (giveUp == body->end() || !giveUp->is_number_integer() || *giveUp < 1 ||
        *giveUp > kGiveUpMax) {
        return InvalidParameter(res, "giveUpAfterSeconds");
    }
    // The lookup relies on AuthorizeEntity having passed: that needs an entity found by EntityOf,
    // so "creator" exists and is an object.
    const json& creator = (*body)["creator"];
    const auto attributes = creator.find("attributes");
    if (attributes == creator.end() || !attributes->is_object())
        return InvalidParameter(res, "creator.attributes");
    TicketRecord ticket;
    if (!ReadLatencies(*attributes, ticket.latencies))
        return InvalidParameter(res, "attributes.Latencies");
    const auto rates = attributes->find("Rates");
    // The claim is required and checked even for a player whose stored rating will replace it. The
    // upper limit also keeps the later cast to an integer in range.
    if (rates == attributes->end() || !rates->is_number() || *rates < 0 || *rates > kRateMax)
        return InvalidParameter(res, "attributes.Rates");
    ticket.ticketId = NewSessionUuid();
    ticket.queueName = *queue;
    // Both ids come from the authorized caller, not from the body. GetTicket compares the account
    // id, while CancelAll selects by the entity id.
    ticket.entityId = caller->entityId;
    ticket.accountId = caller->accountId;
    ticket.rate = StoredRate(mp, caller->accountId, rates->get<double>());
    ticket.createdAt = mp.ctx.now();
    ticket.giveUpAt = ticket.createdAt + giveUp->get<int64_t>();
    mp.ctx.store.CreateTicket(ticket);
    // The ticket is stored before the nudge, so a pairing step that follows can find it.
    mp.matcher->Nudge();
    SendJson(res, {{"ticketId", ticket.ticketId}}, 201);
}

void GetTicket(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto caller = Authorize(mp.ctx, req, res, Allow::PlayerOrServer);
    if (!caller || !KnownQueue(mp, req.matches[1], res))
        return;
    // The lookup goes by id alone, so the queue in the path is compared afterwards. A server
    // caller skips the owner test but not the queue test.
    const auto ticket = mp.ctx.store.FindTicket(req.matches[2]);
    // Another player's ticket is answered like an unknown one.
    if (!ticket || ticket->queueName != req.matches[1] ||
        (!caller->server && ticket->accountId != caller->accountId)) {
        return SendError(res, {404, "TicketNotFound", "No ticket has this id."});
    }
    SendJson(res, TicketStatus(*ticket, mp.ctx.now()));
}

void GetMatch(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto caller = Authorize(mp.ctx, req, res, Allow::PlayerOrServer);
    if (!caller || !KnownQueue(mp, req.matches[1], res))
        return;
    const auto match = mp.ctx.store.FindMatch(req.matches[2]);
    // Stays false when there is no match, as the && keeps members from being read through an empty
    // result.
    const bool member = match && std::any_of(match->members.begin(), match->members.end(),
                                             [&](const MatchMember& m) {
                                                 return m.accountId == caller->accountId;
                                             });
    // An unknown id, another queue's match and a match the player is not in get the same 404, so
    // the answer does not tell them apart.
    if (!match || match->queueName != req.matches[1] || (!caller->server && !member))
        return SendError(res, {404, "MatchNotFound", "No match has this id."});
    json members = json::array();
    for (const MatchMember& m : match->members)
        members.push_back({{"entity", EntityJson(m.entityId)}});
    // The ports use json::array so that the answer holds a list even with its single entry.
    // Members are shown by entity id only; their account ids stay inside the backend.
    SendJson(
        res,
        {{"matchId", match->matchId},
         {"members", std::move(members)},
         {"serverDetails",
          {{"ipv4Address", match->address},
           {"ports", json::array({{{"name", "game"}, {"num", match->port}, {"protocol", "UDP"}}})},
           {"region", match->region}}}});
}

void CancelAll(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    // Here the entity is a direct member of the body, not nested under "creator", so EntityOf is
    // not used.
    const auto caller =
        AuthorizeEntity(mp.ctx, req, res, body->contains("entity") ? (*body)["entity"] : json());
    if (!caller || !KnownQueue(mp, req.matches[1], res))
        return;
    // Cancels by queue and entity together, so a player reaches no other player's tickets. The
    // store decides which of them can still be cancelled.
    SendJson(res, {{"cancelled", mp.ctx.store.CancelTickets(req.matches[1], caller->entityId)}});
}

}  // namespace

void AddMatchmakingRoutes(httplib::Server& server, Multiplayer& mp) {
    // The handlers read the queue name as matches[1] and the id as matches[2], so a new group in
    // front would shift both. A path with a longer name, or an id that is not 36 characters of
    // lowercase hex digits and hyphens, reaches no handler here.
    constexpr const char* kQueue = R"(/v1/matchmaking/queues/([A-Za-z0-9_.-]{1,64}))";
    server.Post("/v1/matchmaking/tickets", Bind(mp, CreateTicket));
    server.Get(std::string(kQueue) + R"(/tickets/([0-9a-f-]{36}))", Bind(mp, GetTicket));
    server.Get(std::string(kQueue) + R"(/matches/([0-9a-f-]{36}))", Bind(mp, GetMatch));
    server.Post(std::string(kQueue) + "/cancel-all", Bind(mp, CancelAll));
}

}  // namespace chess::backend
