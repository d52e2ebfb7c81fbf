#pragma once

// One node of the sector-block tree (instrument file kind 7). A tree is built whole and never
// changed once handed out, so readers walk it without a lock. Children own their nodes;
// parent links are weak so a replaced tree is freed.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

class SARVIKBLL_API BlockItem {
public:
    std::string m_BlockName;
    std::weak_ptr<BlockItem> m_Parent;
    std::list<std::shared_ptr<BlockItem>> m_Childs;
    std::vector<Market::Quote::InstrumentKey> m_Contracts;
};
