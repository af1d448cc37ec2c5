// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/RoleStore.h"

// An invalid value removes the role's pair, and adds nothing when the role is absent; a valid one
// overwrites the stored value, and a role not yet stored is appended.
void CRoleStore::setData(const QVariant& value, int role) {
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].first != role) continue;
        if (!value.isValid()) {
            m_pairs.remove(i);
            return;
        }
        QVariant& stored = m_pairs[i].second;
        // Only an equal value of the same type leaves the stored one untouched.
        if (stored.userType() == value.userType() && stored == value) return;
        stored = value;
        return;
    }
    m_pairs.append(qMakePair(role, value));
}

// The search runs in the order roles were first stored; an absent role gives an invalid QVariant.
QVariant CRoleStore::data(int role) const {
    for (const auto& p : m_pairs)
        if (p.first == role) return p.second;
    return QVariant();
}
