// Queue tickets, the pairing step and matches.
#include <charconv>

#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// Advisory lock key of the pairing step on PostgreSQL (the migrations hold 7480).
constexpr int64_t kPairingLock = 7481;

// Text that matches none of the three names reads as Canceled, so a new state written to the table
// must be added here as well.
TicketState StateFromText(const std::string& text) {
    if (text == "waiting")
        return TicketState::Waiting;
    if (text == "pairing")
        return TicketState::Pairing;
    if (text == "matched")
        return TicketState::Matched;
    return TicketState::Canceled;
}

// "region:latency" entries joined by ","; region names are checked names without either mark.
std::string LatenciesText(const std::vector<RegionLatency>& latencies) {
    // For eu at 20 and us at 95 the result is "eu:20,us:95". An empty list gives an empty text,
    // which LatenciesFromText turns back into an empty list.
    std::string out;
    for (const RegionLatency& entry : latencies) {
        if (!out.empty())
            out += ',';
        out += entry.region + ':' + std::to_string(entry.latency);
    }
    return out;
}

// The inverse of LatenciesText. In "eu:20,us:95" the first comma is at 5, so the first entry is
// "eu:20" and the next search starts at 6. An entry without a colon is dropped.
std::vector<RegionLatency> LatenciesFromText(const std::string& text) {
    std::vector<RegionLatency> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        const size_t colon = entry.rfind(':');
        if (colon != std::string::npos) {
            RegionLatency latency{entry.substr(0, colon), 0};
            // The latency starts at 0 and from_chars leaves it alone when there is no number to
            // read, so "eu:" gives 0 and no error.
            std::from_chars(entry.data() + colon + 1, entry.data() + entry.size(), latency.latency);
            out.push_back(std::move(latency));
        }
        // For the last entry, end is text.size(), so start moves past the end and the loop stops.
        start = end + 1;
    }
    return out;
}

// ToTicket reads these columns by position; keep the two in step.
constexpr std::string_view kTicketColumns =
    "ticket_id, queue_name, entity_id, account_id, rate, latencies, created_at, give_up_at, "
    "state, match_id, cancellation_reason";

TicketRecord ToTicket(const SqlRow& row) {
    TicketRecord ticket;
    ticket.ticketId = row.Text(0);
    ticket.queueName = row.Text(1);
    ticket.entityId = row.Text(2);
    ticket.accountId = row.Text(3);
    ticket.rate = row.Int(4);
    ticket.latencies = LatenciesFromText(row.Text(5));
    ticket.createdAt = row.Int(6);
    ticket.giveUpAt = row.Int(7);
    ticket.state = StateFromText(row.Text(8));
    // match_id is NULL while a ticket waits, hence the optional read.
    ticket.matchId = row.OptionalText(9);
    ticket.cancellationReason = row.Text(10);
    return ticket;
}

std::string SelectTickets(std::string_view rest) {
    std::string sql = "SELECT ";
    sql += kTicketColumns;
    sql += " FROM matchmaking_tickets ";
    sql += rest;
    return sql;
}

}  // namespace

// An entity's older waiting ticket in the same queue is canceled in the transaction that adds the
// new one, so a failed insert does not cost the player the old ticket. A ticket already in
// 'pairing' is left alone.
void SqlStore::CreateTicket(const TicketRecord& ticket) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run(
            "UPDATE matchmaking_tickets SET state = 'canceled', cancellation_reason = 'Replaced' "
            "WHERE entity_id = $1 AND queue_name = $2 AND state = 'waiting'",
            {ticket.entityId, ticket.queueName});
        connection->Run(
            "INSERT INTO matchmaking_tickets (ticket_id, queue_name, entity_id, account_id, rate, "
            "latencies, created_at, give_up_at, state) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
            "'waiting')",
            {ticket.ticketId, ticket.queueName, ticket.entityId, ticket.accountId, ticket.rate,
             LatenciesText(ticket.latencies), ticket.createdAt, ticket.giveUpAt});
    });
}

std::optional<TicketRecord> SqlStore::FindTicket(const std::string& ticketId) {
    static const std::string sql = SelectTickets("WHERE ticket_id = $1");
    auto connection = database_->Acquire();
    const auto rows = connection->Run(sql, {ticketId});
    if (rows.empty())
        return std::nullopt;
    return ToTicket(rows.front());
}

// Tickets in 'pairing' are canceled as well. They keep their match_id but no longer count as
// reserved, so a later CompleteMatch for that match finds too few tickets and returns false. The
// result is the number of tickets canceled, 0 when there were none.
int64_t SqlStore::CancelTickets(const std::string& queueName, const std::string& entityId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        return static_cast<int64_t>(
            connection
                ->Run("UPDATE matchmaking_tickets SET state = 'canceled', "
                      "cancellation_reason = 'Cancelled' WHERE entity_id = $1 AND "
                      "queue_name = $2 AND state IN ('waiting', 'pairing') RETURNING ticket_id",
                      {entityId, queueName})
                .size());
    });
}

// Moves tickets from 'waiting' to 'pairing' under a fresh match id and returns the pairs. The
// caller then ends each reservation with CompleteMatch or ReleasePair; one that gets neither is
// undone by a later call here, once its reserved_at is older than staleBefore.
std::vector<std::pair<TicketRecord, TicketRecord>> SqlStore::ReservePairs(
    const std::string& queueName, int64_t now, int64_t staleBefore, const PairingRule& rule,
    const std::function<std::string()>& newMatchId) {
    static const std::string waitingSql =
        SelectTickets("WHERE queue_name = $1 AND state = 'waiting' ORDER BY rate, created_at");
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        std::vector<std::pair<TicketRecord, TicketRecord>> pairs;
        // On PostgreSQL the step runs in one process at a time; the lock ends with the
        // transaction. SQLite's write transaction already excludes every other writer.
        if (database_->Dialect() == SqlDialect::Postgres) {
            // The try variant does not wait: if another process holds the lock, this call returns
            // no pairs. The cast to int lets the boolean be read with Int.
            const auto locked =
                connection->Run("SELECT pg_try_advisory_xact_lock($1)::int", {kPairingLock});
            if (locked.empty() || locked.front().Int(0) != 1)
                return pairs;
        }
        // Expired tickets are canceled before the select, so they are not offered to the rule. A
        // ticket whose give_up_at equals now is already expired.
        connection->Run(
            "UPDATE matchmaking_tickets SET state = 'canceled', cancellation_reason = 'Timeout' "
            "WHERE queue_name = $1 AND state = 'waiting' AND give_up_at <= $2",
            {queueName, now});
        // Reservations that were not finished in time go back to the queue before the select, so
        // their tickets can be paired again in this same call.
        connection->Run(
            "UPDATE matchmaking_tickets SET state = 'waiting', match_id = NULL, "
            "reserved_at = NULL WHERE queue_name = $1 AND state = 'pairing' AND reserved_at < $2",
            {queueName, staleBefore});
        std::vector<TicketRecord> waiting;
        for (const auto& row : connection->Run(waitingSql, {queueName}))
            waiting.push_back(ToTicket(row));
        // The rule returns pairs of indexes into waiting, which is ordered by rate and then by
        // age, so neighbours have the closest rates. An index out of range or a ticket paired with
        // itself is skipped.
        for (const auto& [a, b] : rule(waiting)) {
            if (a >= waiting.size() || b >= waiting.size() || a == b)
                continue;
            const std::string matchId = newMatchId();
            // A ticket cancelled since the select is left out, and its partner stays waiting.
            const auto reserved = connection->Run(
                "UPDATE matchmaking_tickets SET state = 'pairing', match_id = $1, "
                "reserved_at = $2 WHERE ticket_id IN ($3, $4) AND state = 'waiting' "
                "RETURNING ticket_id",
                {matchId, now, waiting[a].ticketId, waiting[b].ticketId});
            // This also covers a rule that uses a ticket twice. For pairs (0, 1) and (1, 2),
            // ticket 1 is already in 'pairing' at the second pair, so one row is updated instead
            // of two. The reset goes by the new match id, so it frees ticket 2 and leaves the
            // first pair as it is.
            if (reserved.size() != 2) {
                connection->Run(
                    "UPDATE matchmaking_tickets SET state = 'waiting', match_id = NULL, "
                    "reserved_at = NULL WHERE match_id = $1 AND state = 'pairing'",
                    {matchId});
                continue;
            }
            TicketRecord first = waiting[a];
            TicketRecord second = waiting[b];
            // The records were read before the update, so their copies are brought in line with
            // the rows by hand.
            first.state = second.state = TicketState::Pairing;
            first.matchId = second.matchId = matchId;
            pairs.emplace_back(std::move(first), std::move(second));
        }
        return pairs;
    });
}

// Turns a reservation into a match: the match row, its members, the session members and the
// 'matched' state are written together. Returns false, with nothing written, when the reservation
// no longer holds.
bool SqlStore::CompleteMatch(const MatchRecord& match, int64_t now) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        const auto reserved = connection->Run(
            "SELECT ticket_id FROM matchmaking_tickets WHERE match_id = $1 AND state = 'pairing'",
            {match.matchId});
        // If one of two tickets was canceled or the pair was released, fewer rows than members
        // remain. The counts are compared, not the ticket ids, so match.members must come from the
        // pair reserved under this id.
        if (reserved.size() != match.members.size())
            return false;
        connection->Run(
            "INSERT INTO matches (match_id, queue_name, server_id, address, port, region, "
            "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {match.matchId, match.queueName, match.serverId, match.address, match.port,
             match.region, now});
        // Keeps the order of match.members, which FindMatch restores by sorting on position.
        int64_t position = 0;
        for (const MatchMember& member : match.members) {
            connection->Run(
                "INSERT INTO match_members (match_id, position, entity_id, account_id, ticket_id, "
                "rate) VALUES ($1, $2, $3, $4, $5, $6)",
                {match.matchId, position++, member.entityId, member.accountId, member.ticketId,
                 member.rate});
            // The match id doubles as the session id. An account already listed for the session is
            // left as it is.
            connection->Run(
                "INSERT INTO session_members (session_id, account_id, added_at) VALUES ($1, $2, "
                "$3) ON CONFLICT DO NOTHING",
                {match.matchId, member.accountId, now});
        }
        connection->Run(
            "UPDATE matchmaking_tickets SET state = 'matched' WHERE match_id = $1 AND "
            "state = 'pairing'",
            {match.matchId});
        return true;
    });
}

// Puts the tickets still in 'pairing' back into the queue. Canceled tickets stay canceled, and
// after a successful CompleteMatch the call changes nothing.
void SqlStore::ReleasePair(const std::string& matchId) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run(
            "UPDATE matchmaking_tickets SET state = 'waiting', match_id = NULL, reserved_at = NULL "
            "WHERE match_id = $1 AND state = 'pairing'",
            {matchId});
    });
}

std::optional<MatchRecord> SqlStore::FindMatch(const std::string& matchId) {
    auto connection = database_->Acquire();
    const auto rows = connection->Run(
        "SELECT match_id, queue_name, server_id, address, port, region, created_at FROM matches "
        "WHERE match_id = $1",
        {matchId});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    // The fields are set by position, so the order of MatchRecord's members matters. The empty
    // braces hold the place of the member list, which the loop below fills.
    MatchRecord match{row.Text(0), row.Text(1), {},          row.Text(2),
                      row.Text(3), row.Int(4),  row.Text(5), row.Int(6)};
    for (const auto& member : connection->Run(
             "SELECT entity_id, account_id, ticket_id, rate FROM match_members WHERE match_id = $1 "
             "ORDER BY position",
             {matchId})) {
        match.members.push_back({member.Text(0), member.Text(1), member.Text(2), member.Int(3)});
    }
    return match;
}

std::map<std::string, int64_t> SqlStore::CountTicketsByState() {
    return CountByState("matchmaking_tickets");
}

}  // namespace chess::backend
