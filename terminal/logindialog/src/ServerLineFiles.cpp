#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <pugixml.hpp>

namespace {

// pugixml keeps document-type declarations out of the tree and expands no entity of them.
bool parse(const QByteArray& bytes, pugi::xml_document& doc)
{
    if (bytes.isEmpty()) return false;
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    return static_cast<bool>(r) && doc.document_element();
}

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

} // namespace

bool ServerLineFiles::readStation(const QByteArray& bytes, QVector<LinkModel>& lines)
{
    pugi::xml_document doc;
    if (!parse(bytes, doc)) return false;
    const pugi::xml_node root = doc.document_element();
    if (!root.first_child()) return false;
    QVector<LinkModel> out;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !child.attribute("LinkNamePush")) continue;
        LinkModel line;
        line.setLinkName(attr(child, "LinkNamePush"));
        if (child.attribute("LinkNameEn")) line.setLinkNameEn(attr(child, "LinkNameEn"));
        if (child.attribute("IPAdressPush")) line.setLineIP(attr(child, "IPAdressPush"));
        if (child.attribute("LinkStatePush")) line.setLinkState(attr(child, "LinkStatePush").toInt());
        out.append(line);
    }
    lines = out;
    return true;
}

bool ServerLineFiles::readBottomConfig(const QByteArray& bytes, IndexInfo& info)
{
    pugi::xml_document doc;
    if (!parse(bytes, doc)) return false;
    bool found = false;
    for (pugi::xml_node all = doc.document_element().first_child(); all; all = all.next_sibling()) {
        if (all.type() != pugi::node_element || std::string(all.name()) != "AllIndex") continue;
        IndexInfo fresh;
        fresh.showType = attr(all, "showType");
        fresh.maxNumOnceShow = attr(all, "maxNumOnceShow");
        const std::string groupBy = fresh.showType.toStdString();
        for (pugi::xml_node e = all.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element || !e.attribute("exchange")) continue;
            IndexItem item;
            item.exchange = attr(e, "exchange");
            item.code = attr(e, "code");
            item.name = attr(e, "name");
            item.name_en = attr(e, "name_en");
            item.area = attr(e, "area");
            item.continent = attr(e, "continent");
            item.batchNo = attr(e, "batchNo");
            const pugi::xml_attribute group = groupBy.empty() ? pugi::xml_attribute() : e.attribute(groupBy.c_str());
            fresh.indexMap[group ? QString::fromUtf8(group.value()) : QStringLiteral("defaultOrder")].append(item);
        }
        info = fresh;
        found = true;
    }
    return found;
}

QString ServerLineFiles::plainFileName(const QString& serverText)
{
    const QString name = serverText.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\')) return QString();
    return name;
}
