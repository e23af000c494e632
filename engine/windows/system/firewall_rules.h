// The firewall's rules of one name with what a journal records of each, and the removal of those a
// restore does not keep, through INetFwPolicy2. Several rules may share a name, and
// INetFwRules::Remove takes a name: a rule to go is first given a name of its own. Windows builds only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/model/target.h"

namespace vorlisk {

// Every rule of exactly that name; nothing when the rules cannot be read. COM must be usable on
// the calling thread.
std::optional<std::vector<FirewallRuleRecord>> ReadFirewallRules(const std::wstring& name);

// Removes each rule of that name that no rule of `keep` matches (one to one; the program without
// regard to case). False when the rules could not be read or one could not be removed.
bool RemoveFirewallRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep);

// The words a journal uses: NET_FW_RULE_DIR_IN (1) is "in", NET_FW_RULE_DIR_OUT (2) "out";
// NET_FW_ACTION_BLOCK (0) is "block", NET_FW_ACTION_ALLOW (1) "allow"; anything else "?".
FirewallRuleRecord RuleRecord(long direction, long action, std::wstring program, bool enabled);

}  // namespace vorlisk
