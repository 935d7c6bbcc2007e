// The tables a search walks: the parts in doubles, sorted, and for four
// parts every pair of them joined, sorted by value; the parts exactly, as
// fractions and as whole multiples of one unit; and from a key, a network's
// exact value, its tree and its text. Internal to the engine.
#pragma once

#include "engine/exact.h"
#include "engine/keys.h"
#include "engine/networks.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ringcode::detail {

// One entry of a sorted list: a part (b unused) or a pair a ≤ b joined.
struct Item {
    double key;
    std::uint32_t a, b;
};

struct List {
    std::vector<Item> items;
    bool pairs = false;
    Join joining = sum;

    // A pair list's runs of entries of one exact value: where the run of
    // each entry starts and ends. Made when a search first needs them (a
    // candidate that ties the K-th); empty where the values do not fit the
    // units.
    mutable std::vector<std::uint32_t> runStarts, runEnds;
    mutable std::once_flag runsMade;

    Tokens tokens(std::size_t i) const {
        const Item& item = items[i];
        return pairs ? join(joining, leaf(item.a), leaf(item.b)) : leaf(item.a);
    }
    std::size_t runStart(std::size_t i) const { return runStarts.empty() ? i : runStarts[i]; }
    std::size_t runEnd(std::size_t i) const { return runEnds.empty() ? i + 1 : runEnds[i]; }
};

struct Tables {
    PartSet parts;
    int maxParts = 1;
    std::vector<double> approx;
    std::vector<Fraction> exact;
    List single;
    std::array<List, 2> pairs;  // by Join

    // The parts as whole multiples of one unit, a power of ten; none when
    // some part would not fit a 64-bit integer so.
    std::vector<Exact> units;
    Fraction unit = 1;
    // Whether the parts crowd (networks.h): only then may a search give up.
    bool crowded = false;

    // What a search of these tables may spend before it gives up, in steps
    // (ranking.h): none but where the parts crowd.
    std::optional<std::size_t> budget() const;

    Tables(PartSet p, int most);

    // Entries of one exact value lie together, their doubles a rounding
    // apart: a search tells one of them from the K-th for the whole run.
    void markRuns(const List& list) const {
        std::call_once(list.runsMade, [&] { markRunsOnce(list); });
    }
    void markRunsOnce(const List& list) const;

    void makeUnits();

    // A network's value in units, exactly, or none when it overflows.
    std::optional<Exact> unitsOf(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        if (!isNode(head)) return units[head];
        const Join j = joinOf(head);
        std::optional<Exact> total = unitsOf(s, p);
        for (unsigned k = 1; k < arityOf(head) && total; ++k) {
            const std::optional<Exact> member = unitsOf(s, p);
            if (!member) return std::nullopt;
            total = j == sum ? exactSum(*total, *member) : exactReciprocalSum(*total, *member);
        }
        return total;
    }
    std::optional<Exact> unitsOf(const Tokens& s) const {
        if (units.empty()) return std::nullopt;
        std::size_t p = 0;
        return unitsOf(s, p);
    }

    Fraction value(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        if (!isNode(head)) return exact[head];
        const Join j = joinOf(head);
        Fraction total;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            const Fraction member = value(s, p);
            total += j == sum ? member : Fraction(1 / member);
        }
        if (j == reciprocal) total = 1 / total;
        return total;
    }
    Fraction value(const Tokens& s) const {
        std::size_t p = 0;
        return value(s, p);
    }

    Node node(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        Node n;
        if (!isNode(head)) {
            n.part = head;
            n.value = exact[head];
            return n;
        }
        n.isPart = false;
        // Resistors add in series, capacitors in parallel.
        const bool addsInSeries = parts.unit == Unit::ohm;
        n.joining = (joinOf(head) == sum) == addsInSeries ? Joining::series : Joining::parallel;
        std::vector<std::pair<std::string, Node>> members;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            Node member = node(s, p);
            members.emplace_back(networkText(member, parts), std::move(member));
        }
        std::sort(members.begin(), members.end(), [](const auto& x, const auto& y) {
            if (x.second.value != y.second.value) return x.second.value > y.second.value;
            return x.first < y.first;
        });
        for (auto& member : members) {
            n.value += joinOf(head) == sum ? member.second.value : Fraction(1 / member.second.value);
            n.members.push_back(std::move(member.second));
        }
        if (joinOf(head) == reciprocal) n.value = 1 / n.value;
        return n;
    }
    Node node(const Tokens& s) const {
        std::size_t p = 0;
        return node(s, p);
    }

    // A network's text as networkText writes it, made from the units and
    // each part's text, made once: no GMP. None where the units overflow.
    std::optional<std::string> quickText(const Tokens& s) const {
        if (units.empty()) return std::nullopt;
        std::size_t p = 0;
        bool isPart = false;
        std::optional<std::pair<Exact, std::string>> made = quickText(s, p, isPart);
        if (!made) return std::nullopt;
        return std::move(made->second);
    }

private:
    mutable std::vector<std::optional<std::string>> partTexts_;

    const std::string& partText(Token part) const {
        if (partTexts_.empty()) partTexts_.resize(parts.values.size());
        std::optional<std::string>& text = partTexts_[part];
        if (!text) text = valueText({parts.values[part], parts.unit});
        return *text;
    }

    std::optional<std::pair<Exact, std::string>> quickText(const Tokens& s, std::size_t& p, bool& isPart) const {
        const Token head = s.t[p++];
        isPart = !isNode(head);
        if (isPart) return std::pair(units[head], partText(head));
        struct Member {
            Exact value;
            std::string text;
            bool isPart;
        };
        std::vector<Member> members;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            bool memberIsPart = false;
            std::optional<std::pair<Exact, std::string>> member = quickText(s, p, memberIsPart);
            if (!member) return std::nullopt;
            members.push_back({member->first, std::move(member->second), memberIsPart});
        }
        // Largest first, then by text, as Tables::node orders them.
        bool overflow = false;
        std::sort(members.begin(), members.end(), [&](const Member& x, const Member& y) {
            const std::optional<int> order = exactCompare(x.value, y.value);
            if (!order) overflow = true;
            if (order && *order != 0) return *order > 0;
            return x.text < y.text;
        });
        if (overflow) return std::nullopt;
        const bool addsInSeries = parts.unit == Unit::ohm;
        const bool series = (joinOf(head) == sum) == addsInSeries;
        std::optional<Exact> value = members.front().value;
        std::string text;
        for (const Member& member : members) {
            if (&member != &members.front())
                value = joinOf(head) == sum ? exactSum(*value, member.value) : exactReciprocalSum(*value, member.value);
            if (!value) return std::nullopt;
            if (!text.empty()) text += series ? " + " : " \u2225 ";
            if (!member.isPart) text += '(';
            text += member.text;
            if (!member.isPart) text += ')';
        }
        return std::pair(*value, std::move(text));
    }
};

// Why a search of up to maxParts parts cannot take this set, if it cannot.
std::optional<std::string> partSetRefusal(const PartSet& parts, int maxParts, Searched searched);

}  // namespace ringcode::detail
