#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/rows/KeyChoices.h"
#include "platform/widgets/KeyPopup.h"

// The key list of a reference cell over the referenced file's key choices: each entry shows
// "key — detail — more" (see KeyList) and gives the key alone as its edit role. Filtering keeps the
// entries whose key or description holds the typed text (see KeyChoices::matching).
class KeyChoicesModel final : public KeyListModel {
  public:
    explicit KeyChoicesModel(std::shared_ptr<const KeyChoices> choices);

    void setFilterText(const QString& text) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const KeyChoices> choices_;
    bool all_ = true;                   // no filter: row i is entry i
    std::vector<std::uint32_t> shown_;  // with a filter: the entries shown, in file order
};
