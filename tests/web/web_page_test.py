"""The web page in a real browser: Debian's chromium, headless, driven over the DevTools
protocol, against a zentavir-service of its own on an ephemeral loopback port.

    web_page_test.py SERVICE_PROGRAM

With ZENTAVIR_SHOTS=DIR it also leaves screenshots at desktop and phone width in DIR."""

import base64
import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from zentavir_service import Service  # noqa: E402

# The policy the page must work under: nothing but the service's own style sheet and icons.
STRICT_POLICY = (
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'"
)

SERVICE = None


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service(SERVICE)
        cls.browser = cdp.Chromium()
        cls.page = cls.browser.page()
        cls.problems = []
        cls.policed = 0
        cls.page.on("Runtime.consoleAPICalled", cls._console)
        cls.page.on("Runtime.exceptionThrown", cls._exception)
        cls.page.on("Log.entryAdded", cls._log)
        cls.page.on("Network.responseReceived", cls._policy_of)
        cls.page.send("Runtime.enable")
        cls.page.send("Log.enable")
        cls.page.send("Page.enable")
        cls.page.send("Network.enable")
        cls.desktop()

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.browser.close()
        cls.service.close()

    # Every console error counts, violations of the policy and failed loads among them.
    @classmethod
    def _console(cls, params):
        if params.get("type") in ("error", "assert"):
            cls.problems.append("console: %s" % params.get("args"))

    @classmethod
    def _exception(cls, params):
        cls.problems.append("exception: %s" % params.get("exceptionDetails"))

    @classmethod
    def _log(cls, params):
        entry = params.get("entry", {})
        if entry.get("level") == "error":
            cls.problems.append("%s: %s %s" % (entry.get("source"), entry.get("text"), entry.get("url", "")))

    # The page runs under the policy the service itself sends, which must be the strict one on
    # every response; anything the policy blocks shows up above as a console or log error.
    @classmethod
    def _policy_of(cls, params):
        response = params.get("response", {})
        headers = {name.lower(): value for name, value in response.get("headers", {}).items()}
        policy = headers.get("content-security-policy")
        if policy != STRICT_POLICY:
            cls.problems.append("policy of %s: %r" % (response.get("url"), policy))
        cls.policed += 1

    @classmethod
    def desktop(cls):
        cls.page.send("Emulation.setDeviceMetricsOverride", width=1280, height=900,
                      deviceScaleFactor=1, mobile=False)

    @classmethod
    def phone(cls, width=360):
        cls.page.send("Emulation.setDeviceMetricsOverride", width=width, height=740,
                      deviceScaleFactor=2, mobile=True)

    def open(self, path):
        self.page.send("Page.navigate", url=self.service.url.rstrip("/") + path)
        self.page.wait_for("Page.loadEventFired")

    def open_reaction(self, reaction):
        self.open("/?reaction=" + urllib.parse.quote(reaction, safe=""))

    def text(self, selector):
        return self.page.evaluate(
            "(e => e ? e.textContent.replace(/\\s+/g, ' ').trim() : null)"
            "(document.querySelector(%r))" % selector)

    def type_and_press_enter(self, reaction):
        self.page.evaluate("(e => { e.focus(); e.select(); })(document.getElementById('reaction'))")
        self.page.send("Input.insertText", text=reaction)
        for kind in ("rawKeyDown", "char", "keyUp"):
            self.page.send("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                           windowsVirtualKeyCode=13, nativeVirtualKeyCode=13,
                           **({"text": "\r"} if kind == "char" else {}))
        self.page.wait_for("Page.loadEventFired")

    def shot(self, name):
        folder = os.environ.get("ZENTAVIR_SHOTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        shot = self.page.send("Page.captureScreenshot", format="png", captureBeyondViewport=True)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def assert_no_problems(self):
        problems, type(self).problems = list(self.problems), []
        self.assertEqual(problems, [])

    def setUp(self):
        type(self).problems = []
        self.desktop()

    def test_home_page_loads_cleanly_in_russian(self):
        policed = self.policed
        self.open("/")
        self.assert_no_problems()
        self.assertGreater(self.policed, policed)  # the page and its style sheet at least
        self.assertEqual(self.page.evaluate("document.documentElement.lang"), "ru")
        self.assertIn("Зентавир", self.page.evaluate("document.title"))
        # A labelled field, and icons and style from the service itself.
        self.assertEqual(self.page.evaluate("document.getElementById('reaction').labels[0].textContent"),
                         "Реакция")
        self.assertNotEqual(self.page.evaluate(
            "getComputedStyle(document.querySelector('button')).backgroundColor"),
            "rgba(0, 0, 0, 0)")
        # Nothing for developers: no address of the API or of the tool's page.
        for developer_word in ("/api/", "balance.php", "JSON"):
            self.assertNotIn(developer_word, self.page.evaluate("document.body.innerHTML"))
        self.shot("home-desktop")

    def test_typing_a_reaction_and_enter_shows_the_balance(self):
        self.open("/")
        self.type_and_press_enter("KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O")
        self.assert_no_problems()
        self.assertEqual(self.text(".equation"), "2KMnO4 + 16HCl = 2KCl + 2MnCl2 + 5Cl2 + 8H2O")
        self.assertEqual(self.page.evaluate("document.querySelector('.result').getAttribute('role')"),
                         "status")
        # Counts are subscripts, and a coefficient never leaves its formula.
        self.assertEqual(self.page.evaluate("document.querySelectorAll('.equation sub').length"), 4)
        self.assertEqual(self.page.evaluate(
            "getComputedStyle(document.querySelector('.term')).whiteSpace"), "nowrap")
        self.shot("answer-desktop")

    def test_look_alike_letters_balance(self):
        self.open("/")
        self.type_and_press_enter("Н2 + О2 = Н2О")  # Cyrillic Н and О
        self.assertEqual(self.text(".equation"), "2H2 + O2 = 2H2O")
        self.assert_no_problems()

    def test_an_ionic_half_reaction_balances(self):
        self.open("/")
        self.type_and_press_enter("Cr2O7{2-} + H{+} + e = Cr{3+} + H2O")
        self.assert_no_problems()
        self.assertEqual(self.text(".equation"), "Cr2O72\u2212 + 14H+ + 6e\u2212 = 2Cr3+ + 7H2O")
        self.assertEqual(self.page.evaluate("document.querySelectorAll('.equation sup').length"), 4)
        self.shot("ions-desktop")

    def test_several_ways_are_told(self):
        self.open_reaction("Fe + O2 = FeO + Fe2O3")
        self.assert_no_problems()
        self.assertEqual(self.text(".equation"), "3Fe + 2O2 = FeO + Fe2O3")
        self.assertIn("2 независимыми способами", self.text(".ways"))
        self.assertIn("наименьшая", self.text(".ways"))
        self.assertIsNotNone(self.text(".equation.other"))
        self.phone()
        self.open_reaction("MnO4{-} + H2O2 + H{+} = Mn{2+} + O2 + H2O")
        self.assertIn("2 независимыми способами", self.text(".ways"))
        self.shot("ways-phone")

    def test_a_refusal_shows_its_hint_beside_the_field(self):
        self.open("/")
        self.type_and_press_enter("CH4 + O2 = C02 + H2O")
        self.assert_no_problems()
        self.assertIn("не может начинаться с 0", self.text("#why"))
        self.assertEqual(self.page.evaluate(
            "document.getElementById('reaction').getAttribute('aria-describedby')"), "why")
        self.assertIn("CO2", self.text(".hint"))
        self.shot("refusal-desktop")
        # The hint is a link that balances the corrected reaction.
        self.page.evaluate("document.querySelector('.hint a').click()")
        self.page.wait_for("Page.loadEventFired")
        self.assertEqual(self.text(".equation"), "CH4 + 2O2 = CO2 + 2H2O")

    def test_a_textbook_reaction_with_marks_and_a_check_of_its_coefficients(self):
        self.open("/")
        self.type_and_press_enter("2KMnO4 + 16HCl(конц.) = 2KCl + 2MnCl2 + 5Cl2↑ + 8H2O")
        self.assert_no_problems()
        self.assertEqual(self.page.evaluate("document.querySelector('.check').dataset.verdict"),
                         "correct")
        self.assertIn("Коэффициенты верны", self.text(".check"))
        # The marks stand where the student typed them, beside the species they belong to.
        self.assertEqual(self.text(".equation"),
                         "2KMnO4 + 16HCl(конц.) = 2KCl + 2MnCl2 + 5Cl2↑ + 8H2O")
        self.assertEqual(self.page.evaluate(
            "[...document.querySelectorAll('.equation .mark')].map(e => e.textContent)"),
            ["(конц.)", "↑"])
        # The verdict stands above the answer, in a colour of its own.
        self.assertTrue(self.page.evaluate(
            "!!(document.querySelector('.check').compareDocumentPosition("
            "document.querySelector('.equation')) & Node.DOCUMENT_POSITION_FOLLOWING)"))
        right = self.page.evaluate("getComputedStyle(document.querySelector('.check')).color")
        self.shot("check-right-desktop")

        self.open_reaction("2H2 + 2O2 =t°= 2H2O + 572 кДж")
        self.assert_no_problems()
        self.assertEqual(self.page.evaluate("document.querySelector('.check').dataset.verdict"),
                         "unbalanced")
        self.assertIn("Не уравнено: O — 4 слева, 2 справа", self.text(".check"))
        self.assertNotEqual(
            self.page.evaluate("getComputedStyle(document.querySelector('.check')).color"), right)
        self.assertEqual(self.text(".equation"), "2H2 + O2 = 2H2O")
        self.assertIn("Условия: t°", self.text(".textbook"))
        self.assertIn("+572 кДж — для уравнения, как оно написано: 2H2+2O2=2H2O",
                      self.text(".textbook .heat"))
        self.phone(320)
        self.open_reaction("4C + 3O2 = 2CO + 2CO2")
        self.assertIn("Уравнено иначе", self.text(".check"))
        self.assertLessEqual(
            self.page.evaluate("document.documentElement.scrollWidth"),
            self.page.evaluate("document.documentElement.clientWidth"))
        self.shot("check-other-way-phone")
    def test_a_skeleton_without_its_medium_links_to_each_completion(self):
        self.open("/")
        self.type_and_press_enter("Cr2O7{2-} + Fe{2+} = Cr{3+} + Fe{3+}")
        self.assert_no_problems()
        self.assertEqual(self.page.evaluate(
            "[...document.querySelectorAll('.completions .medium')].map(e => e.textContent)"),
            ["в кислой среде", "в щелочной среде"])
        self.shot("completions-desktop")
        # The link is the completed reaction, balanced as it stands.
        self.page.evaluate("document.querySelector('.completions a').click()")
        self.page.wait_for("Page.loadEventFired")
        self.assert_no_problems()
        self.assertEqual(self.text(".equation"),
                         "Cr2O72\u2212 + 6Fe2+ + 14H+ = 2Cr3+ + 6Fe3+ + 7H2O")

    def test_a_species_on_both_sides_is_taken_out_and_said_so(self):
        self.open_reaction("CO + O2 + C = CO2 + C")
        self.assert_no_problems()
        self.assertEqual(self.text(".equation"), "2CO + O2 = 2CO2")
        self.assertIn("C стоит в обеих частях", self.text(".reduced"))

    def test_phone_width_never_scrolls_sideways(self):
        for width in (360, 320):
            self.phone(width)
            for reaction in (None, "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O",
                             "O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3",
                             "H2 + O2 = H20"):
                if reaction is None:
                    self.open("/")
                else:
                    self.open_reaction(reaction)
                sizes = self.page.evaluate(
                    "[document.documentElement.scrollWidth, window.innerWidth]")
                self.assertEqual(sizes[0], sizes[1], "%d px: %s" % (width, reaction))
                if width == 360 and reaction is not None and reaction.startswith("K4"):
                    self.shot("answer-phone")
                if width == 360 and reaction is None:
                    self.shot("home-phone")
        self.assert_no_problems()


    def test_the_solution_of_a_redox_reaction(self):
        for width in (None, 320, 360):
            if width is None:
                self.desktop()
            else:
                self.phone(width)
            self.open_reaction("KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O")
            self.assert_no_problems()
            self.assertEqual(self.text(".solution h2"), "Решение")
            # The states over the symbols, by hand: K +1, Mn +7, O −2; Cl −1 in HCl, 0 in Cl2.
            states = self.page.evaluate(
                "[...document.querySelectorAll('.oxidation .term')].map(t =>"
                " [...t.querySelectorAll('rt')].map(r => r.textContent).join(' '))")
            self.assertEqual(states, ["+1 +7 \u22122", "+1 \u22121", "+1 \u22121",
                                      "+2 \u22121", "0", "+1 \u22122"])
            self.assertEqual(self.page.evaluate(
                "getComputedStyle(document.querySelector('.oxidation rt')).display"), "ruby-text")
            # The notebook: two half-equations, the common multiple 10 behind the bar, then
            # the multipliers 2 and 5.
            rows = self.page.evaluate(
                "[...document.querySelectorAll('.notebook')[0].rows].map(r =>"
                " [...r.cells].map(c => c.textContent))")
            self.assertEqual(rows, [
                ["Mn+7 + 5e \u2192 Mn+2", "10", "2", "восстановление"],
                ["2Cl\u22121 \u2212 2e \u2192 Cl20", "5", "окисление"]])
            self.assertNotEqual(self.page.evaluate(
                "getComputedStyle(document.querySelector('.notebook td.bar')).borderLeftStyle"),
                "none")
            self.assertIn("Окислитель: KMnO4; восстановитель: HCl", self.text(".solution"))
            self.assertIn("Межмолекулярная", self.text(".solution"))
            self.assertIn("M(KMnO4) = 158.032 г/моль", self.text(".masses"))
            # Nothing wider than the page (beside a desktop's scroll bar).
            sizes = self.page.evaluate(
                "[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
            self.assertEqual(sizes[0], sizes[1], "width %s" % width)
            if width == 320:
                self.shot("explain-phone")
            if width is None:
                self.shot("explain-desktop")
        # Amounts through the form, no script: 15.8 g KMnO4 is 0.1 mol (158.032 g/mol gives
        # 0.09998), so 0.8 mol HCl and 0.25 mol Cl2 (17.721 g for 0.24996 mol).
        self.desktop()
        self.page.evaluate("document.getElementById('given1').value = 'KMnO4:15.8g'")
        self.page.evaluate("document.querySelector('form.amounts button').click()")
        self.page.wait_for("Page.loadEventFired")
        self.assert_no_problems()
        cells = self.page.evaluate(
            "[...document.querySelector('table.amounts').rows].slice(1).map(r =>"
            " [...r.cells].map(c => c.textContent))")
        self.assertEqual(cells[0], ["KMnO4", "0.1000", "15.800"])
        self.assertEqual(cells[1], ["HCl", "0.7998", "29.160"])
        self.assertEqual(cells[4], ["Cl2", "0.2499", "17.721"])
        # A quantity that cannot be used says why, in Russian.
        self.open_reaction("H2 + O2 = H2O")
        self.open("/?reaction=H2%2BO2%3DH2O&given=Xe%3A1g")
        self.assertIn("в реакции нет вещества Xe", self.text(".solution"))

    def test_the_solution_of_an_ionic_and_a_non_redox_reaction(self):
        self.open_reaction("MnO4{-} + Fe{2+} + H{+} = Mn{2+} + Fe{3+} + H2O")
        self.assert_no_problems()
        self.assertIn("Полуреакции (кислая среда)", self.text(".solution"))
        halves = self.page.evaluate(
            "[...document.querySelectorAll('.notebook')[1].rows].map(r =>"
            " [...r.cells].map(c => c.textContent))")
        self.assertEqual(halves, [["MnO4\u2212 + 8H+ + 5e = Mn2+ + 4H2O", "1"],
                                  ["Fe2+ \u2212 1e = Fe3+", "5"]])
        self.open_reaction("NaOH + HCl = NaCl + H2O")
        self.assertIn("не окислительно-восстановительная", self.text(".solution"))
        self.assertIsNone(self.text(".notebook"))

if __name__ == "__main__":
    SERVICE = sys.argv.pop(1)
    unittest.main(verbosity=2)
