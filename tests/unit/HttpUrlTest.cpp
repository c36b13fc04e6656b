#include <gtest/gtest.h>

#include "platform/HttpUrl.h"

namespace kanvio::platform {
namespace {

struct Case {
  const char* input;
  const char* expected;  // ToString() of the result; "" when there is none
};

std::string Shown(const std::optional<HttpUrl>& url) { return url ? url->ToString() : ""; }

TEST(HttpUrlTest, ParsesOnlyAbsoluteHttpAddresses) {
  const Case cases[] = {
      {"http://127.0.0.1:8080/a/b?c=1#frag", "http://127.0.0.1:8080/a/b?c=1"},
      {"HTTPS://Shop.example", "https://Shop.example/"},
      {"http://user:pw@host/x", "http://host/x"},
      {"http://host?q=1", "http://host/?q=1"},
      {"http://host/a/./b/../c", "http://host/a/c"},
      {"http://host/a/..", "http://host/"},
      {"http://host/../../x", "http://host/x"},
      {"http://[::1]:81/", "http://[::1]:81/"},
      {"http://host:/x", "http://host/x"},
      {"http://host:65535/", "http://host:65535/"},
      {"ftp://host/", ""},
      {"http://", ""},
      {"http://:80/", ""},
      {"http://host:0/", ""},
      {"http://host:65536/", ""},
      {"http://host:8a/", ""},
      {"http://[::1/", ""},
      {"http://host/a b", ""},
      {"http://host/a\r\nX-Injected: 1", ""},
      {"127.0.0.1/x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(HttpUrl::Parse(c.input)), c.expected) << c.input;
}

TEST(HttpUrlTest, KeepsPortsAndCredentialsApartFromTheMessageForm) {
  const HttpUrl named = *HttpUrl::Parse("https://admin:geheim@Shop.example:8443/soap");
  EXPECT_TRUE(named.secure);
  EXPECT_EQ(named.user_info, "admin:geheim");
  EXPECT_EQ(named.port, 8443);
  EXPECT_EQ(named.Authority(), "Shop.example:8443");
  const HttpUrl implied = *HttpUrl::Parse("https://shop.example/soap");
  EXPECT_EQ(implied.port, 443);
  EXPECT_EQ(implied.Authority(), "shop.example");
  EXPECT_EQ(HttpUrl::Parse("http://shop.example/")->port, 80);
}

TEST(HttpUrlTest, ResolvesLocationsAgainstTheCurrentAddress) {
  const HttpUrl base = *HttpUrl::Parse("http://shop:81/shop/dir/page.php?x=1");
  const Case cases[] = {
      {"/other", "http://shop:81/other"},
      {"next.php", "http://shop:81/shop/dir/next.php"},
      {"../up.php?y=2#f", "http://shop:81/shop/up.php?y=2"},
      {"./", "http://shop:81/shop/dir/"},
      {"?z=3", "http://shop:81/shop/dir/page.php?z=3"},
      {"", "http://shop:81/shop/dir/page.php?x=1"},
      {"//elsewhere/x", "http://elsewhere/x"},
      {"https://secure.example:8443/y", "https://secure.example:8443/y"},
      {" /mit leerzeichen ", "http://shop:81/mit%20leerzeichen"},
      {"mailto:a@b", ""},
      {"/a\r\nb", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(base.Resolve(c.input)), c.expected) << c.input;
}

TEST(HttpUrlTest, RequestAddressesAreEncodedWhereTheyCannotHoldACharacter) {
  const Case cases[] = {
      {" https://shop.example/mein shop/ledgrox_osc.php?shp_system=gambio ",
       "https://shop.example/mein%20shop/ledgrox_osc.php?shp_system=gambio"},
      {"http://shop/m\xC3\xBCller/x.php?id=A 1&n=\"q\"<>{|}\\^`",
       "http://shop/m%C3%BCller/x.php?id=A%201&n=%22q%22%3C%3E%7B%7C%7D%5C%5E%60"},
      {"http://shop/100%/a%20b%2f?x=%zz&y=%4", "http://shop/100%25/a%20b%2f?x=%25zz&y=%254"},
      {"http://shop/a\tb\r\nX: 1", "http://shop/a%09b%0D%0AX:%201"},
      {"http://user:pw@shop:81/a?b=c&d=e#f g", "http://user:pw@shop:81/a?b=c&d=e#f%20g"},
      {"http://my shop/x y", "http://my shop/x%20y"},  // the host is the client's to refuse
      {"http://shop", "http://shop"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeRequestUrl(c.input), c.expected) << c.input;
}

TEST(HttpUrlTest, AddressesForMessagesCarryNoCredentials) {
  const Case cases[] = {
      {"https://admin:geheim@shop.example:8443/soap", "https://shop.example:8443/soap"},
      {"http://kunde:g@h@shop/x?shp_system=gambio", "http://shop/x?shp_system=gambio"},
      {"http://shop/x?Password=a&sync=shop_to_lqx&ebay_Token=b&Signature=c&AWSAccessKeyId=d&x",
       "http://shop/x?Password=***&sync=shop_to_lqx&ebay_Token=***&Signature=***&AWSAccessKeyId=***&x"},
      {"http://shop/x?pwd=1#pwd=2", "http://shop/x?pwd=***#pwd=2"},
      {"http://user:pw@my shop/a b?secret=1", "http://my shop/a b?secret=***"},
      {"user:pw@shop/x?auth=1", "shop/x?auth=***"},
      {"kein Link", "kein Link"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactedUrl(c.input), c.expected) << c.input;
}

TEST(HttpUrlTest, SameOriginComparesSchemeHostAndPort) {
  const HttpUrl base = *HttpUrl::Parse("http://shop:81/x");
  EXPECT_TRUE(base.SameOrigin(*HttpUrl::Parse("http://SHOP:81/other")));
  EXPECT_FALSE(base.SameOrigin(*HttpUrl::Parse("http://shop/x")));
  EXPECT_FALSE(base.SameOrigin(*HttpUrl::Parse("https://shop:81/x")));
  EXPECT_FALSE(base.SameOrigin(*HttpUrl::Parse("http://evil:81/x")));
}

}  // namespace
}  // namespace kanvio::platform
