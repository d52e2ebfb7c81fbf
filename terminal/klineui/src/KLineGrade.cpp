#include <KLineViewKit/KLineGrade.h>

const int KLineGrade::minGrad;
const int KLineGrade::normalGrad;
const int KLineGrade::maxGrad;

const QMap<int, KLineAttr> KLineGrade::gradMap = [] {
    QMap<int, KLineAttr> m;
    m.insert(0, KLineAttr(1, 0));
    m.insert(1, KLineAttr(1, 0));
    m.insert(2, KLineAttr(1, 1));
    m.insert(3, KLineAttr(3, 1));
    m.insert(4, KLineAttr(3, 2));
    m.insert(5, KLineAttr(3, 3));
    m.insert(6, KLineAttr(5, 3));
    m.insert(7, KLineAttr(7, 4));
    m.insert(8, KLineAttr(9, 5));
    m.insert(9, KLineAttr(15, 8));
    m.insert(10, KLineAttr(23, 10));
    m.insert(11, KLineAttr(43, 16));
    m.insert(12, KLineAttr(77, 28));
    m.insert(13, KLineAttr(123, 44));
    return m;
}();
