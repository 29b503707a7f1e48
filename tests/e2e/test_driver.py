"""The test driver itself: that it reads and answers boxes truthfully.

Every other end-to-end test trusts what the driver says a box showed, so the
driver is checked against boxes whose every property is known: it runs itself
in its box-showing mode.
"""

import unittest

import oracle
import programs
from testcase import Case, WineTest

TEXT = "Instalação concluída!\\n\\nLinha \U0001F600 ã"  # \n is the driver's own escape for LF
SHOWN = "Instalação concluída!\n\nLinha \U0001F600 ã"


class DriverTest(WineTest):
    def show(self, case, style, answers):
        return case.run(programs.DRIVER_EXE, answers=answers,
                        args=["--show-box", style, oracle.CAPTION, TEXT])

    def test_tells_the_four_icons_apart(self):
        case = Case("driver-icons")
        table = [
            # style, expected icon, buttons, answer, exit code the box returned
            ("0x10", "error", ("OK",), "ok", 1),
            ("0x30", "warning", ("OK",), "ok", 1),
            ("0x24", "question", ("Yes", "No"), "yes", 6),
            ("0x24", "question", ("Yes", "No"), "no", 7),
            ("0x40", "information", ("OK",), "ok", 1),
            ("0x0", "none", ("OK",), "ok", 1),
        ]
        for style, icon, buttons, answer, code in table:
            with self.subTest(style=style, answer=answer):
                r = self.show(case, style, [answer])
                self.assertEqual(len(r.boxes), 1, r)
                self.assertBox(r.boxes[0], SHOWN, icon, buttons)
                self.assertTrue(r.boxes[0]["scripted"])
                self.assertEqual(r.exit_code, code)

    def test_hold_keeps_the_box_open(self):
        case = Case("driver-hold")
        r = self.show(case, "0x40", ["hold:2500:ok"])
        box = r.boxes[0]
        self.assertGreaterEqual(box["answeredT"] - box["shownT"], 2400)
        self.assertEqual(r.exit_code, 1)

    def test_tick_is_its_option(self):
        # The benchmark looks every 15 ms; a tick of none or of more than a second is refused.
        case = Case("driver-tick")
        r = case.run(programs.DRIVER_EXE, answers=["ok"], args=["--show-box", "0x40", oracle.CAPTION, TEXT], tick_ms=15)
        self.assertEqual([b["text"] for b in r.boxes], [SHOWN])
        self.assertEqual(r.exit_code, 1)
        for bad in ("0", "1001", "15x"):
            with self.subTest(bad), self.assertRaisesRegex(AssertionError, "bad --tick-ms %s" % bad):
                case.run(programs.DRIVER_EXE, args=["--show-box", "0x40", "c", "t"], tick_ms=bad)

    def test_timeout_ends_a_stuck_program(self):
        # An unanswered hold longer than the run's bound: the driver kills the job and says so.
        case = Case("driver-timeout")
        r = case.run(programs.DRIVER_EXE, answers=["hold:60000:ok"], timeout_ms=4000,
                     args=["--show-box", "0x40", "c", "t"])
        self.assertTrue(r.timed_out, r)


if __name__ == "__main__":
    unittest.main()
