"""The programs' descriptions of Windows error codes, as their boxes show them, held against an
oracle composed from the system's raw messages (oracle.describe)."""

import unittest

import programs
from oracle import describe
from testcase import WineTest

WITH_TEXT = [2, 3, 5, 32, 112, 193, 206]  # 193's message holds an insert, left as it stands
WITHOUT_TEXT = [0x20000001, 4294967295]  # customer codes: the system has no text for them


class DescribeTest(WineTest):
    def test_the_programs_describe_as_the_oracle_does(self):
        codes = WITH_TEXT + WITHOUT_TEXT
        self.assertEqual(programs.product_describe(codes), [describe(c) for c in codes])

    def test_the_table_reaches_every_branch(self):
        # Messages end in a line break (CR LF on Windows, LF on Wine), which the description
        # drops; codes without a message in either language take the "winapi error #" form,
        # in unsigned decimal.
        for code in WITH_TEXT:
            raw = programs.message(code, 0x409)
            self.assertIsNotNone(raw, code)
            self.assertTrue(raw.endswith("\n"), repr(raw))
            self.assertFalse(describe(code).endswith(("\r", "\n")))
        self.assertIn("%1", describe(193))
        for code in WITHOUT_TEXT:
            self.assertIsNone(programs.message(code, 0x409), code)
            self.assertIsNone(programs.message(code, 0), code)
        self.assertEqual(describe(4294967295), "winapi error #4294967295")


if __name__ == "__main__":
    unittest.main()
