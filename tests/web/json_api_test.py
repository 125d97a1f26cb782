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

    def ask(self, query, path="/api/v1/balance"):
        """The answer to PATH?QUERY, checked against the description."""
        status, headers, body = get(self.service.url + path[1:] + query)
        self.assertEqual(headers.get("Content-Type"), "application/json", query)
        responses = self.description["paths"][path]["get"]["responses"]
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

    def test_checks(self):
        cases = [
            ("2KMnO4 + 16HCl = 2KCl + 2MnCl2 + 5Cl2 + 8H2O", 200, "correct", {}),
            ("4H2 + 2O2 = 4H2O", 200, "reducible", {"divisor": 2}),
            ("H2 + 0,5 O2 = H2O + 286 кДж", 200, "fractional", {"multiplier": 2}),
            ("4C + 3O2 = 2CO + 2CO2", 200, "other_way", {}),
            ("H2 + 1/3O2 = H2O", 200, "unbalanced",
             {"differences": [{"element": "O", "left": "2/3", "right": 1}]}),
            ("Cu + Ag{+} = Cu{2+} + Ag", 200, "unbalanced",
             {"differences": [{"element": "charge", "left": 1, "right": 2}]}),
            ("CaCO3 =t°= CaO + CO2", 200, "correct", {"conditions": ["t°"]}),
            ("H2 + O2", 422, None, {}),
        ]
        for equation, status, verdict, fields in cases:
            got, headers, answer = self.ask("?equation=" + urllib.parse.quote(equation, safe=""),
                                            "/api/v1/check")
            self.assertEqual(got, status, equation)
            self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*")
            if verdict is None:
                continue
            self.assertEqual(answer["verdict"], verdict, equation)
            for name, value in fields.items():
                self.assertEqual(answer[name], value, equation)
        status, _, answer = self.ask("", "/api/v1/check")
        self.assertEqual((status, answer["error"]["code"]), (400, "bad-request"))

    def test_heat_and_conditions_beside_a_balance(self):
        _, _, answer = self.balance("H2 + 1/2O2 →(t°) H2O, ΔH = −285,8 кДж")
        self.assertEqual(answer["conditions"], ["(t°)"])
        self.assertEqual(answer["heat"], {"typed": ",ΔH=-285,8кДж", "value": "ΔH = -571,6 кДж",
                                          "equation": "2H2+O2=2H2O", "for": "answer"})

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

    def test_completions_of_the_medium(self):
        # A skeleton without its medium: refused as typed, with each medium that balances it.
        cases = [
            ("KMnO4+HCl=KCl+MnCl2+Cl2",
             [("water", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O")]),
            ("Cr2O7{2-}+Fe{2+}=Cr{3+}+Fe{3+}",
             [("acid", "Cr2O7{2-}+6Fe{2+}+14H{+}=2Cr{3+}+6Fe{3+}+7H2O"),
              ("base", "Cr2O7{2-}+6Fe{2+}+7H2O=2Cr{3+}+6Fe{3+}+14OH{-}")]),
            ("KMnO4+K2SO3=K2MnO4+K2SO4", None),  # its base is KOH, which no medium adds
        ]
        for reaction, completions in cases:
            status, _, answer = self.balance(reaction)
            self.assertEqual(status, 422, reaction)
            found = answer["error"].get("completions")
            self.assertEqual(None if found is None else
                             [(c["medium"], c["equation"]) for c in found], completions, reaction)
            # Each completed equation is a balance the service gives as it stands.
            for completion in found or []:
                status, _, balanced = self.balance(completion["equation"])
                self.assertEqual((status, balanced["equation"]), (200, completion["equation"]))

    def test_reduced_to_what_changes(self):
        cases = [
            ("H2+H2+O2=H2O", "2H2+O2=2H2O", {"removed": [], "merged": ["H2"]}),
            ("CO+O2+C=CO2+C", "2CO+O2=2CO2", {"removed": ["C"], "merged": []}),
            ("2H2+O2=2H2O", "2H2+O2=2H2O", None),
        ]
        for reaction, equation, reduced in cases:
            status, _, answer = self.balance(reaction)
            self.assertEqual((status, answer["equation"], answer.get("reduced")),
                             (200, equation, reduced), reaction)
        status, _, answer = self.balance("C+CO+CO2=C+CO+CO2")
        self.assertEqual((status, answer["error"]["code"]), (422, "nothing-changes"))

    def test_malformed_requests(self):
        for query in ("", "?other=1", "?reaction=%FF%FE"):
            status, _, answer = self.ask(query)
            self.assertEqual(status, 400, query)
            self.assertEqual(answer["error"]["code"], "bad-request")


    def explain(self, reaction, extra=""):
        status, _, answer = self.ask(
            "?reaction=" + urllib.parse.quote(reaction, safe="") + "&explain=1" + extra)
        self.assertEqual(status, 200, reaction)
        return answer

    def test_explanations(self):
        # reaction, equation, {formula: (molar mass, states)}, redox as (electrons, kind,
        # oxidized, reduced, oxidising agents, reducing agents, medium, half reactions) or None;
        # every value worked out by hand (IUPAC conventional weights: H 1.008, C 12.011,
        # N 14.007, O 15.999, Na 22.990, Cl 35.45, K 39.098, Mn 54.938, Fe 55.845).
        cases = [
            ("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O",
             {"KMnO4": (158.032, {"K": "+1", "Mn": "+7", "O": "-2"}),
              "Cl2": (70.9, {"Cl": "0"})},
             (10, "intermolecular", [("Cl", "-1", "0")], [("Mn", "+7", "+2")], ["KMnO4"],
              ["HCl"], None, [])),
            ("NH4NO3=N2O+H2O", "NH4NO3=N2O+2H2O",
             {"NH4NO3": (80.043, {"N": "+1", "H": "+1", "O": "-2"})},
             (4, "comproportionation", [("N", "-3", "+1")], [("N", "+5", "+1")], ["NH4NO3"],
              ["NH4NO3"], None, [])),
            ("Cl2+KOH=KCl+KClO3+H2O", "3Cl2+6KOH=5KCl+KClO3+3H2O", {},
             (5, "disproportionation", [("Cl", "0", "+5")], [("Cl", "0", "-1")], ["Cl2"],
              ["Cl2"], None, [])),
            ("KClO3=KCl+O2", "2KClO3=2KCl+3O2", {},
             (12, "intramolecular", [("O", "-2", "0")], [("Cl", "+5", "-1")], ["KClO3"],
              ["KClO3"], None, [])),
            ("Fe3O4+CO=FeO+CO2", "Fe3O4+CO=3FeO+CO2",
             {"Fe3O4": (231.531, {"Fe": "+8/3", "O": "-2"})},
             (2, "intermolecular", [("C", "+2", "+4")], [("Fe", "+8/3", "+2")], ["Fe3O4"],
              ["CO"], None, [])),
            ("MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}+H2O", "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O",
             {"Fe{3+}": (55.845, {"Fe": "+3"})},
             (5, "intermolecular", [("Fe", "+2", "+3")], [("Mn", "+7", "+2")], ["MnO4{-}"],
              ["Fe{2+}"], "acid",
              [("MnO4{-} + 8H{+} + 5e = Mn{2+} + 4H2O", 5, "1"),
               ("Fe{2+} \u2212 1e = Fe{3+}", -1, "5")])),
            ("NaOH+HCl=NaCl+H2O", "NaOH+HCl=NaCl+H2O",
             {"NaOH": (39.997, {"Na": "+1", "O": "-2", "H": "+1"}),
              "NaCl": (58.44, {"Na": "+1", "Cl": "-1"})}, None),
        ]
        for reaction, equation, species, redox in cases:
            answer = self.explain(reaction)
            self.assertEqual(answer["equation"], equation)
            by_formula = {s["formula"]: s for s in answer["species"]}
            for formula, (mass, states) in species.items():
                self.assertEqual(by_formula[formula]["molar_mass"], mass, formula)
                self.assertEqual(by_formula[formula]["oxidation_states"], states, formula)
            explanation = answer["explanation"]
            self.assertEqual(explanation["mass_balance"]["left"],
                             explanation["mass_balance"]["right"], reaction)
            if redox is None:
                self.assertIsNone(answer["redox"], reaction)
                self.assertEqual(explanation["verdict"], "not-redox")
                continue
            self.assertEqual(explanation["verdict"], "redox")
            electrons, kind, oxidized, reduced, oxidants, reductants, medium, halves = redox
            got = answer["redox"]
            changes = lambda items: [(c["element"], c["from"], c["to"]) for c in items]
            self.assertEqual(
                (got["electrons"], got["kind"], changes(got["oxidized"]), changes(got["reduced"]),
                 got["oxidizing_agents"], got["reducing_agents"], got["medium"],
                 [(h["equation"], h["electrons"], h["multiplier"]) for h in got["half_reactions"]]),
                (electrons, kind, oxidized, reduced, oxidants, reductants, medium, halves),
                reaction)
            self.assertIn("e", explanation["notebook"])

    def test_explanation_by_group_and_undetermined(self):
        nitrate = self.explain("NH4NO3=N2O+H2O")["species"][0]
        self.assertEqual(nitrate["oxidation_states_by_group"]["N"],
                         [{"group": "NH4", "atoms": "1", "state": "-3"},
                          {"group": "NO3", "atoms": "1", "state": "+5"}])
        answer = self.explain("C6H5NO2+H2=C6H5NH2+H2O")
        self.assertIsNone(answer["species"][0]["oxidation_states"]["N"])
        self.assertEqual(answer["species"][0]["oxidation_states"]["H"], "+1")
        self.assertIsNone(answer["redox"])
        self.assertEqual(answer["explanation"]["verdict"], "undetermined")
        # Without explain=1 the answer is as it always was.
        _, _, bare = self.balance("NH4NO3=N2O+H2O")
        self.assertNotIn("explanation", bare)
        self.assertNotIn("molar_mass", bare["species"][0])

    def test_amounts(self):
        # 2Al + 3Cl2 = 2AlCl3: 0.3 mol Al would take 0.45 mol Cl2, so Cl2 (0.3 mol) runs out:
        # 0.1 mol of reaction, 0.2 mol AlCl3 (133.332 g/mol), 0.1 mol Al (26.982 g/mol) left.
        amounts = self.explain("Al+Cl2=AlCl3", "&given=Al:0.3mol&given=Cl2:0,3mol")["amounts"]
        self.assertEqual(amounts["limiting"], "Cl2")
        self.assertEqual(amounts["extent"], 0.1)
        self.assertEqual([(s["formula"], s["moles"], s["grams"], s["given"])
                          for s in amounts["species"]],
                         [("Al", 0.2, 5.396, True), ("Cl2", 0.3, 21.27, True),
                          ("AlCl3", 0.2, 26.666, False)])
        self.assertEqual((amounts["species"][0]["excess_moles"],
                          amounts["species"][0]["excess_grams"]), (0.1, 2.698))
        # One species, by mass, without the explanation: 36.03 g of water is 2 mol.
        status, _, answer = self.ask("?reaction=H2%2BO2%3DH2O&given=H2O%3A36.03g")
        self.assertEqual(status, 200)
        self.assertIsNone(answer["amounts"]["limiting"])
        self.assertEqual([(s["formula"], s["moles"], s["grams"]) for s in answer["amounts"]["species"]],
                         [("H2", 2, 4.032), ("O2", 1, 31.998), ("H2O", 2, 36.03)])

    def test_bad_explain_and_given(self):
        reaction = "?reaction=H2%2BO2%3DH2O"
        for extra, says in [
            ("&explain=2", "explain"),
            ("&given=Xe:1g", "Xe"),
            ("&given=H2:1kg", "H2:1kg"),
            ("&given=H2:1", "единицы"),
            ("&given=H2:0g", "больше нуля"),
            ("&given=H2:1g&given=H2O:1g", "исходными"),
            ("&given=H2:1g&given=O2:1g&given=H2O:1g", "given"),
        ]:
            status, _, answer = self.ask(reaction + extra)
            self.assertEqual(status, 400, extra)
            self.assertEqual(answer["error"]["code"], "bad-request", extra)
            self.assertIn(says, answer["error"]["message"], extra)

if __name__ == "__main__":
    SERVICE = sys.argv.pop(1)
    unittest.main(verbosity=2)
