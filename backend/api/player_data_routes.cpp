// User data, statistics and player events: a player's own, or any player's with the
// developer secret key.
#include <limits>

#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

namespace {

// The statistics only the server changes once they exist: a player's own request may set them
// only in its new-player save.
const std::vector<std::string> kServerOwned = {"Rate", "Wins", "Losses"};

// An empty list passes, so naming no keys is not an error. One bad name refuses the whole request.
bool ValidNames(const std::vector<std::string>& names) {
    if (names.size() > limits::kEntriesPerRequest)
        return false;
    for (const auto& name : names) {
        if (!IsValidName(name))
            return false;
    }
    return true;
}

void GetData(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    // The account id comes from the path, and Authorize is what holds a player to its own; the
    // handler makes no further owner check.
    if (!Authorize(ctx, req, res, Allow::PlayerOrServer, accountId))
        return;
    const auto keys = QueryList(req, "keys");
    if (!ValidNames(keys))
        return InvalidParameter(res, "keys");
    // Starts as an object so that a player without data gets {} and not null.
    json data = json::object();
    for (auto& [key, value] : ctx.store.GetUserData(accountId, keys))
        data[key] = value;
    SendJson(res, {{"data", std::move(data)}});
}

void UpdateData(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOrServer, accountId);
    if (!body)
        return;
    const auto data = body->find("data");
    if (data == body->end() || !data->is_object() || data->empty() ||
        data->size() > limits::kEntriesPerRequest) {
        return InvalidParameter(res, "data");
    }
    // Entries are gathered first and written by one call at the end, so a bad entry late in the
    // request leaves the earlier ones unwritten.
    UserDataMap entries;
    for (const auto& [key, value] : data->items()) {
        if (!IsValidName(key))
            return InvalidParameter(res, "data key");
        // The limit counts bytes, not characters: a letter that takes two bytes in UTF-8 counts
        // twice.
        if (!value.is_string() ||
            value.get_ref<const std::string&>().size() > limits::kUserDataValue) {
            return InvalidParameter(res, "data value of " + key);
        }
        entries[key] = value.get<std::string>();
    }
    // The key limit is handed to the store because keys the player already has count too; the
    // check above only limits one request. False means that limit would be passed.
    if (!ctx.store.UpdateUserData(accountId, entries, limits::kUserDataKeysPerPlayer, ctx.now())) {
        return SendError(
            res, {400, "TooManyKeys",
                  "A player holds at most " + std::to_string(limits::kUserDataKeysPerPlayer) +
                      " user-data keys."});
    }
    SendJson(res, json::object());
}

void GetStatistics(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    if (!Authorize(ctx, req, res, Allow::PlayerOrServer, accountId))
        return;
    const auto names = QueryList(req, "names");
    if (!ValidNames(names))
        return InvalidParameter(res, "names");
    json list = json::array();
    for (const Statistic& stat : ctx.store.GetStatistics(accountId, names)) {
        list.push_back({{"name", stat.name}, {"value", stat.value}});
    }
    SendJson(res, {{"statistics", std::move(list)}});
}

// A player's own save may set the server's statistics only to new-player values.
bool NewPlayerValue(const Statistic& stat, int rateMax) {
    // Expects only names from kServerOwned. With rateMax 1500, a Rate of 1500 passes and 1501 does
    // not. A name added to that list falls under the zero rule below unless it gets a case here.
    if (stat.name == "Rate")
        return stat.value >= 0 && stat.value <= rateMax;
    return stat.value == 0;  // "Wins" and "Losses"
}

// Server-owned statistics are guarded twice for a player: the value is checked here, and whether
// they exist already is left to the store at the write. Nothing is written unless the whole list
// passes.
void UpdateStatistics(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto caller = Authorize(ctx, req, res, Allow::PlayerOrServer, accountId);
    if (!caller)
        return;
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto list = body->find("statistics");
    if (list == body->end() || !list->is_array() || list->empty() ||
        list->size() > limits::kEntriesPerRequest) {
        return InvalidParameter(res, "statistics");
    }
    std::vector<Statistic> stats;
    bool touchesServerOwned = false;
    for (const json& item : *list) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !IsValidName(item["name"].get<std::string>())) {
            return InvalidParameter(res, "statistic name");
        }
        // A missing value becomes null, which the integer test below refuses. The reference keeps
        // the temporary alive to the end of the loop body.
        const json& value = item.contains("value") ? item["value"] : json();
        // Values travel as 64-bit integers but must fit 32 bits: 2147483647 passes and 2147483648
        // is refused. A number written as 1.0 is refused too, as it is parsed as floating point.
        if (!value.is_number_integer() ||
            value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            return InvalidParameter(res, "statistic value");
        }
        Statistic stat{item["name"].get<std::string>(), value.get<int64_t>()};
        const bool owned =
            std::find(kServerOwned.begin(), kServerOwned.end(), stat.name) != kServerOwned.end();
        // A server caller skips this block, so touchesServerOwned stays false for it and it can
        // change these statistics after they exist.
        if (owned && !caller->server) {
            if (!NewPlayerValue(stat, ctx.settings.newPlayerRateMax)) {
                return SendError(
                    res, {403, "StatisticServerOwned", stat.name + " is kept by the server."});
            }
            touchesServerOwned = true;
        }
        stats.push_back(std::move(stat));
    }
    // One server-owned name in the request is enough to pass on all three. A player who already
    // has Wins therefore cannot set Rate, even if Rate itself is still absent. Without such a name
    // the list is empty and nothing has to be absent.
    const std::vector<std::string> mustBeAbsent =
        touchesServerOwned ? kServerOwned : std::vector<std::string>{};
    // Each result sends its own answer, so a new StatisticsResult value needs a case here or the
    // request ends without one.
    switch (ctx.store.UpdateStatistics(accountId, stats, mustBeAbsent,
                                       static_cast<size_t>(ctx.settings.statisticsPerPlayer))) {
        case StatisticsResult::ServerOwned:
            return SendError(res, {403, "StatisticServerOwned",
                                   "Rate, Wins and Losses are kept by the server once set."});
        case StatisticsResult::TooManyNames:
            return SendError(
                res, {400, "TooManyStatistics",
                      "A player holds at most " + std::to_string(ctx.settings.statisticsPerPlayer) +
                          " statistics."});
        case StatisticsResult::Written:
            return SendJson(res, json::object());
    }
}

void WriteEvent(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto caller = Authorize(ctx, req, res, Allow::PlayerOrServer, accountId);
    if (!caller)
        return;
    // Parsed keeping the order of the body's members, as the sender wrote them.
    const auto body = ParsableJson(req.body)
                          ? nlohmann::ordered_json::parse(req.body, nullptr, false)
                          : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // One test covers both failures: parse is told not to throw and gives a discarded value for
    // bad JSON, and text that ParsableJson refuses is turned into the same value without being
    // parsed.
    if (body.is_discarded() || !body.is_object()) {
        return SendError(res, {400, "InvalidJson", "The request body is not a JSON object."});
    }
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string() || !IsValidName(name->get<std::string>())) {
        return InvalidParameter(res, "name");
    }
    const auto eventBody = body.find("body");
    if (eventBody == body.end() || !eventBody->is_object())
        return InvalidParameter(res, "body");
    // Stored and measured as compact text, so the sender's spacing does not count: {"a": 1}
    // becomes {"a":1}, 7 bytes. The members keep their order because the body was parsed as
    // ordered_json.
    const std::string text = eventBody->dump();
    if (text.size() > limits::kEventBody)
        return InvalidParameter(res, "body (too large)");
    // A player's own events are limited per hour; the server's writes are not.
    const int64_t now = ctx.now();
    // The window slides with the clock and is not tied to the full hour: at 10000 it begins at
    // 6400.
    const WindowLimit limit =
        caller->server ? WindowLimit{} : WindowLimit{ctx.settings.eventsPerPlayerHour, now - 3600};
    // The limit goes along with the event, so the store checks it when it writes. No id means the
    // limit was reached and is answered with 429.
    const auto id = ctx.store.AddEvent(accountId, name->get<std::string>(), text, now, limit);
    if (!id) {
        return SendError(
            res, {429, "TooManyEvents",
                  "A player writes at most " + std::to_string(ctx.settings.eventsPerPlayerHour) +
                      " events an hour."});
    }
    SendJson(res, {{"eventId", *id}});
}

}  // namespace

// The handlers take the account id from matches[1], so the id has to stay the first group of the
// pattern PlayerRoute builds.
void AddPlayerDataRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Get(PlayerRoute("/data"), Bind(ctx, GetData));
    server.Post(PlayerRoute("/data"), Bind(ctx, UpdateData));
    server.Get(PlayerRoute("/statistics"), Bind(ctx, GetStatistics));
    server.Post(PlayerRoute("/statistics"), Bind(ctx, UpdateStatistics));
    server.Post(PlayerRoute("/events"), Bind(ctx, WriteEvent));
}

}  // namespace chess::backend
