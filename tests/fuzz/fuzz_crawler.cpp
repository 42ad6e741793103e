// The lyrics crawler's link extraction on a result page. The head (before
// the first NUL) is the page's own address, which the crawl takes from links
// of earlier pages; the body is the page as the server sent it (GB2312).
#include "fuzz/fuzzSupport.h"

#include "onlinecore/lrc_Internet_Search.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Split split = fuzz::splitAtNul(fuzz::bytes(data, size));
    const QString page = bytes_To_Charset(split.body, QStringLiteral("gb2312"));
    const QString address = split.head.isEmpty()
                                ? QStringLiteral("http://search.test/m?word=song")
                                : QString::fromUtf8(split.head);
    const lrc_crawl::Sites sites{QStringLiteral("http://search.test"), QStringLiteral("http://lrc1.test"),
                                 QStringLiteral("http://lrc2.test")};

    for (const lrc_crawl::Link &link : lrc_crawl::scan_Page(page, address, sites, true)) {
        // A link the crawl fetches or lists never holds what the rules refuse.
        const QString tail = link.address.mid(address.size());
        for (QChar c : tail)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u' ' || c == u'+' || c == u'#')
                std::abort();
        if (link.kind == lrc_crawl::Link::Site1 && !link.address.startsWith(sites.site1, Qt::CaseInsensitive))
            std::abort();
        if (link.kind == lrc_crawl::Link::Site2 && !link.address.startsWith(sites.site2, Qt::CaseInsensitive))
            std::abort();
    }
    return 0;
}
