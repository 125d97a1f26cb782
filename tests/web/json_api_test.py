"""The JSON API's real answers, checked against the OpenAPI description the service serves, and
their values against the balances they must hold.

    json_api_test.py SERVICE_PROGRAM"""

import json
import os
import sys
import unittest
import urllib.error
import urllib.parse
import urllib.request

from jsonschema import Draft202012Validator, RefResolver

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zentavir_service import Service  # noqa: E402

SERVICE = None
# No proxy from the environment: the service is on loopback.
OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def get(url):
    """Status, headers and body of GET url, whatever the status."""
    try:
        with OPENER.open(url, timeout=20) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


class JsonApiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service(SERVICE)
        status, headers, body = get(cls.service.url + "api/v1/openapi.json")
        assert status == 200, status
        cls.description = json.loads(body)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def ask(self, query):
        """The answer to /api/v1/balance?QUERY, checked against the description."""
        status, headers, body = get(self.service.url + "api/v1/balance" + query)
        self.assertEqual(headers.get("Content-Type"), "application/json", query)
        responses = self.description["paths"]["/api/v1/balance"]["get"]["responses"]
        self.assertIn(str(status), responses, query)
        schema = responses[str(status)]["content"]["application/json"]["schema"]
        answer = json.loads(body)
        validator = Draft202012Validator(schema, resolver=RefResolver.from_schema(self.description))
        errors = [e.message for e in validator.iter_errors(answer)]
        self.assertEqual(errors, [], "%s: %s" % (query, answer))
        return status, headers, answer

    def balance(self, reaction):
        return self.ask("?reaction=" + urllib.parse.quote(reaction, safe=""))

    def test_description_is_openapi_3_1(self):
        self.assertTrue(self.description["openapi"].startswith("3.1"))
        Draft202012Validator.check_schema(self.description["components"]["schemas"]["Balance"])
        _, headers, _ = get(self.service.url + "api/v1/openapi.json")
        self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*")

    def test_balances(self):
        cases = [
            ("KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O", 1),
            ("MnO4{-} + Fe{2+} + H{+} = Mn{2+} + Fe{3+} + H2O",
             "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O", 1),
            ("Cr2O7²⁻ + H⁺ + e⁻ → Cr³⁺ + H₂O", "Cr2O7{2-}+14H{+}+6e=2Cr{3+}+7H2O", 1),
            ("Н2+О2=Н2О", "2H2+O2=2H2O", 1),
            ("CuSO4*5H2O=CuSO4+H2O", "CuSO4(H2O)5=CuSO4+5H2O", 1),
            ("Fe + O2 = FeO + Fe2O3", "3Fe+2O2=FeO+Fe2O3", 2),
            ("(((H1000000000)1000000000)1000000000)2=H2",
             "(((H1000000000)1000000000)1000000000)2=1000000000000000000000000000H2", 1),
        ]
        for reaction, equation, ways in cases:
            status, headers, answer = self.balance(reaction)
            self.assertEqual(status, 200, reaction)
            self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*")
            self.assertEqual(answer["equation"], equation)
            self.assertEqual(answer["ways"], ways)
            self.assertEqual("other" in answer, ways > 1)
            # Atoms and charge are the same on both sides, by the answer's own numbers.
            for coefficients in [[s["coefficient"] for s in answer["species"]]] + (
                    [answer["other"]["coefficients"]] if ways > 1 else []):
                totals = {}
                for species, c in zip(answer["species"], coefficients):
                    sign = 1 if species["side"] == "left" else -1
                    for symbol, count in list(species["atoms"].items()) + [("charge", species["charge"])]:
                        totals[symbol] = totals.get(symbol, 0) + sign * int(c) * int(count)
                self.assertEqual({k: v for k, v in totals.items() if v}, {}, reaction)

    def test_electron_and_ion_fields(self):
        _, _, answer = self.balance("Fe{3+} + e = Fe{2+}")
        self.assertEqual([(s["formula"], s["charge"], s["atoms"]) for s in answer["species"]],
                         [("Fe{3+}", 3, {"Fe": "1"}), ("e", -1, {}), ("Fe{2+}", 2, {"Fe": "1"})])

    def test_refusals(self):
        cases = [
            ("CH4+O2=C02+H2O", "leading-zero", "C02", 9, "CO2"),
            ("H2+O2=H20", "cannot-take-part", "O2", None, "H2O"),
            ("H2+O2+Ar=H2O", "cannot-take-part", "Ar", None, None),
            ("Fe{3+}=Fe{2+}", "charge-unbalanced", "Fe{3+} и Fe{2+}", None, None),
            ("h2o=h2+o2", "small-letter", "h2o", 1, "H2O"),
            ("", "empty", None, None, None),
            ("H2+O2", "no-arrow", None, None, None),
            ("H" * 5000, "too-long", None, None, None),
            ("O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3=H2", "several-arrows", None, 45, None),
        ]
        for reaction, code, species, position, hint in cases:
            status, headers, answer = self.balance(reaction)
            self.assertEqual(status, 422, reaction)
            self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*")
            error = answer["error"]
            self.assertEqual((error["code"], error["species"], error["position"], error.get("hint")),
                             (code, species, position, hint), reaction)
            self.assertTrue(error["message"])

    def test_malformed_requests(self):
        for query in ("", "?other=1", "?reaction=%FF%FE"):
            status, _, answer = self.ask(query)
            self.assertEqual(status, 400, query)
            self.assertEqual(answer["error"]["code"], "bad-request")


if __name__ == "__main__":
    SERVICE = sys.argv.pop(1)
    unittest.main(verbosity=2)
