#include <gtest/gtest.h>

#include "net/MwsClient.h"
#include "net/MwsSignature.h"

namespace kanvio::net {
namespace {

// Published and independently recomputed signatures with the secret "1234567890".
TEST(MwsSignatureTest, SignsTheReferenceStrings) {
  struct Case {
    const char* label;
    const char* string_to_sign;
    const char* signature;
  };
  const Case cases[] = {
      {"published example of the same signature version",
       "GET\nwebservices.amazon.com\n/onca/"
       "xml\nAWSAccessKeyId=AKIAIOSFODNN7EXAMPLE&AssociateTag=mytag-20&ItemId="
       "0679722769&Operation=ItemLookup&ResponseGroup=Images%2CItemAttributes%2COffers%2CReviews&Service="
       "AWSECommerceService&Timestamp=2014-08-18T12%3A00%3A00Z&Version=2013-08-01",
       "j7bZM0LXZ9eXeZruTqWm2DIvDYVUU3wxPPpp+iXxzQc="},
      {"documented feed request",
       "POST\nmws.amazonservices.com\n/Feeds/"
       "2009-01-01\nAWSAccessKeyId=0PExampleR2&Action=GetFeedSubmissionResult&"
       "FeedSubmissionId=20Example76&MWSAuthToken=amzn.mws.4ea38b7b-f563-7709-4bae-87aeaEXAMPLE&Marketplace="
       "ATExampleER&SellerId=A1ExampleE6&SignatureMethod=HmacSHA256&SignatureVersion=2&Timestamp=2009-02-"
       "04T17%3A44%"
       "3A33.500Z&Version=2009-01-01",
       "cmgkiJoDNy78vbqsnDbWI4YOtrWN47GhkC/PdiQGzEk="},
      {"order lookup",
       "POST\nmws-eu.amazonservices.com\n/Orders/"
       "2013-09-01\nAWSAccessKeyId=AKIDEXAMPLE&Action=GetOrder&AmazonOrderId."
       "Id.1=902-3159896-1390916&SellerId=A2986ZQ066CH2F&SignatureMethod=HmacSHA256&SignatureVersion=2&"
       "Timestamp="
       "2017-02-05T18%3A12%3A21.687Z&Version=2013-09-01",
       "MNxbX2JHQA34DSTZBzpeN87ut+L4e0zr9+fOopWpV4k="},
  };
  for (const auto& c : cases) EXPECT_EQ(MwsSign(c.string_to_sign, "1234567890"), c.signature) << c.label;
}

TEST(MwsSignatureTest, CanonicalQuerySortsByteWiseAndEncodesPerRfc3986) {
  EXPECT_EQ(MwsPercentEncode("a b+c/~*ü"), "a%20b%2Bc%2F~%2A%C3%BC");
  EXPECT_EQ(MwsPercentEncode("AZaz09-_.~"), "AZaz09-_.~");
  // The documented request rebuilt from its raw values: "MWSAuthToken" sorts
  // before "Marketplace" ('W' < 'a'), and the time stamp's colons are encoded.
  const MwsParameters raw = {{"Version", "2009-01-01"},
                             {"Timestamp", "2009-02-04T17:44:33.500Z"},
                             {"SignatureVersion", "2"},
                             {"SignatureMethod", "HmacSHA256"},
                             {"SellerId", "A1ExampleE6"},
                             {"Marketplace", "ATExampleER"},
                             {"MWSAuthToken", "amzn.mws.4ea38b7b-f563-7709-4bae-87aeaEXAMPLE"},
                             {"FeedSubmissionId", "20Example76"},
                             {"Action", "GetFeedSubmissionResult"},
                             {"AWSAccessKeyId", "0PExampleR2"}};
  EXPECT_EQ(
      MwsCanonicalQuery(raw),
      "AWSAccessKeyId=0PExampleR2&Action=GetFeedSubmissionResult&FeedSubmissionId=20Example76&MWSAuthToken="
      "amzn.mws.4ea38b7b-f563-7709-4bae-87aeaEXAMPLE&Marketplace=ATExampleER&SellerId=A1ExampleE6&"
      "SignatureMethod=HmacSHA256&SignatureVersion=2&Timestamp=2009-02-04T17%3A44%3A33.500Z&Version=2009-01-"
      "01");
  EXPECT_EQ(MwsCanonicalQuery({{"Empty", ""}}), "Empty=");
  // Escapes first, last and between runs; repeated names keep their order.
  EXPECT_EQ(MwsPercentEncode("ü"), "%C3%BC");
  EXPECT_EQ(MwsPercentEncode(" x y "), "%20x%20y%20");
  EXPECT_EQ(MwsCanonicalQuery({{"B", "2"}, {"A", "x y"}, {"B", "1"}, {"B", "0"}}), "A=x%20y&B=2&B=1&B=0");
  // Sorted by the encoded names: "%C3%BC" before "A", though 0xC3 > 'A'.
  EXPECT_EQ(MwsCanonicalQuery({{"A", "1"}, {"ü", "2"}, {"A b", "3"}}), "%C3%BC=2&A=1&A%20b=3");
  // Same first byte, a prefix, an empty name, case: decided past the first byte.
  EXPECT_EQ(MwsCanonicalQuery({{"Ab", "1"}, {"A", "2"}, {"AB", "3"}, {"", "4"}, {"B", "5"}}),
            "=4&A=2&AB=3&Ab=1&B=5");
}

TEST(MwsSignatureTest, SignedBodyCarriesTheHostAsSentAndTheTimeInUtc) {
  const auto now = platform::FromUtcCalendar({2017, 2, 5, 18, 12, 21});
  EXPECT_EQ(MwsTimestamp(now), "2017-02-05T18:12:21Z");
  EXPECT_EQ(MwsTimestamp(platform::FromUtcCalendar({7, 1, 2, 3, 4, 5})), "0007-01-02T03:04:05Z");
  EXPECT_EQ(MwsTimestamp(platform::FromUtcCalendar({9999, 12, 31, 23, 59, 59})), "9999-12-31T23:59:59Z");
  const auto request = MwsSignRequest({{"Action", "GetOrder"}}, "AKIDEXAMPLE", "1234567890", "127.0.0.1:8080",
                                      "/mws/Orders/2013-09-01", now);
  EXPECT_EQ(request.string_to_sign,
            "POST\n127.0.0.1:8080\n/mws/Orders/2013-09-01\nAWSAccessKeyId=AKIDEXAMPLE&Action=GetOrder&"
            "SignatureMethod=HmacSHA256&SignatureVersion=2&Timestamp=2017-02-05T18%3A12%3A21Z");
  const std::string signature = MwsPercentEncode(MwsSign(request.string_to_sign, "1234567890"));
  EXPECT_EQ(request.body, request.string_to_sign.substr(request.string_to_sign.rfind('\n') + 1) +
                              "&Signature=" + signature);
  EXPECT_EQ(MwsStringToSign("POST", "MWS.Example.COM", "", "a=1"), "POST\nmws.example.com\n/\na=1");

  // The body the client sends, for a short request and for one of fifty
  // ids, which outgrows the first buffer, rebuilt from its parts.
  MwsParameters many = {{"Action", "GetOrder"}, {"Note", "a b/ü"}};
  for (int i = 50; i > 0; --i)
    many.emplace_back("AmazonOrderId.Id." + std::to_string(i), "302-1234567-1234567");
  for (const MwsParameters& parameters : {MwsParameters{{"Action", "GetOrder"}}, many}) {
    MwsParameters all = parameters;
    all.insert(all.end(), {{"AWSAccessKeyId", "AKIDEXAMPLE"},
                           {"SignatureMethod", "HmacSHA256"},
                           {"SignatureVersion", "2"},
                           {"Timestamp", "2017-02-05T18:12:21Z"}});
    const std::string query = MwsCanonicalQuery(all);
    const std::string expected =
        query + "&Signature=" +
        MwsPercentEncode(MwsSign(MwsStringToSign("POST", "example.com", "/", query), "1234567890"));
    const MwsParameterViews views(parameters.begin(), parameters.end());
    EXPECT_EQ(MwsSignedBody(views, "AKIDEXAMPLE", "1234567890", "Example.COM", "", now), expected);
    EXPECT_EQ(MwsSignRequest(parameters, "AKIDEXAMPLE", "1234567890", "Example.COM", "", now).body, expected);
  }
}

TEST(MwsSignatureTest, ContentMd5IsBase64OfTheDigest) {
  EXPECT_EQ(ContentMd5("mws"), "mA5nPbh1CSx9M3dbkr3Cyg==");
}

}  // namespace
}  // namespace kanvio::net
