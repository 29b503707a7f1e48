"""The manifest the build puts into every program, read as Windows reads it.

Wine honours the manifest's DLL isolation (the planting tests) and its Common
Controls dependency, but draws every box alike whatever the display-scaling
declaration says, and has no compatibility layer to keep a program out of. So
what each Windows makes of the declarations is held here, from Microsoft's
documented rules, written apart from the manifest's source.

    python3 manifest_test.py MANIFEST
"""

import re
import sys
import unittest
import xml.etree.ElementTree as ET

ASM1 = "urn:schemas-microsoft-com:asm.v1"
ASM3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
WS2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WS2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}

MANIFEST_PATH = None


def q(ns, tag):
    return "{%s}%s" % (ns, tag)


def awareness(build, dpi_aware, dpi_awareness):
    """The process's display scaling as the documented rules give it for a Windows
    (7, 8, 8.1, or 10's build number) and the two manifest values (None: absent)."""
    if build >= 14393 and dpi_awareness is not None:
        known = {"unaware": "unaware", "system": "system", "permonitor": "per monitor"}
        if build >= 15063:
            known["permonitorv2"] = "per monitor v2"
        for value in dpi_awareness.split(","):
            value = value.strip().lower()
            if value in known:
                return known[value]
        return "unaware"
    if dpi_aware is None:
        return "unaware"
    value = dpi_aware.strip().lower()
    if build == 7:
        return "system"  # any dpiAware element
    if value in ("true/pm", "per monitor") and build not in (7, 8):
        return "per monitor"
    return "system" if value.startswith("t") else "unaware"


class AwarenessRules(unittest.TestCase):
    def test_the_rules_tell_the_declarations_apart(self):
        table = [
            # Windows, dpiAware, dpiAwareness, what it gets
            (8.1, "true", None, "system"),
            (8.1, "true/pm", None, "per monitor"),
            (14393, "true/pm", "PerMonitorV2", "unaware"),
            (14393, "true/pm", "PerMonitorV2,PerMonitor", "per monitor"),
            (15063, None, "PerMonitor,PerMonitorV2", "per monitor"),
            (7, "false", None, "system"),
            (8, "false", None, "unaware"),
        ]
        for build, aware, awareness_, expected in table:
            with self.subTest(build=build, dpiAware=aware, dpiAwareness=awareness_):
                self.assertEqual(awareness(build, aware, awareness_), expected)


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MANIFEST_PATH, "rb") as f:
            cls.text = f.read()
        cls.root = ET.fromstring(cls.text)

    def only(self, path):
        found = self.root.findall(path)
        self.assertEqual(len(found), 1, path)
        return found[0]

    def test_it_is_compact(self):
        self.assertNotIn(b"<!--", self.text)
        self.assertIsNone(re.search(rb">\s+<", self.text))
        self.assertFalse(self.text[-1:].isspace())

    def test_it_holds_only_what_each_line_is_for(self):
        self.assertEqual(self.root.tag, q(ASM1, "assembly"))
        self.assertEqual(self.root.get("manifestVersion"), "1.0")
        top = [child.tag for child in self.root]
        self.assertEqual(sorted(top), sorted([q(ASM1, "dependency"), q(ASM3, "trustInfo"),
                                              q(COMPAT, "compatibility"), q(ASM3, "application")]))
        # No DLL redirection, no identity of its own, no other setting.
        self.assertEqual(self.root.findall(".//" + q(ASM1, "file")), [])
        tags = {element.tag for element in self.root.iter()}
        self.assertEqual(tags, {
            q(ASM1, t) for t in ("assembly", "dependency", "dependentAssembly", "assemblyIdentity")} | {
            q(ASM3, t) for t in ("trustInfo", "security", "requestedPrivileges", "requestedExecutionLevel",
                                 "application", "windowsSettings")} | {
            q(COMPAT, t) for t in ("compatibility", "application", "supportedOS")} | {
            q(WS2005, "dpiAware"), q(WS2016, "dpiAwareness")})

    def test_the_boxes_get_common_controls_6(self):
        identity = self.only("./%s/%s/%s" % (q(ASM1, "dependency"), q(ASM1, "dependentAssembly"),
                                              q(ASM1, "assemblyIdentity")))
        self.assertEqual(identity.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})

    def test_it_runs_as_invoker(self):
        level = self.only("./%s/%s/%s/%s" % (q(ASM3, "trustInfo"), q(ASM3, "security"),
                                             q(ASM3, "requestedPrivileges"), q(ASM3, "requestedExecutionLevel")))
        self.assertEqual(level.attrib, {"level": "asInvoker"})

    def test_it_names_windows_7_to_11(self):
        ids = [e.get("Id") for e in self.root.findall("./%s/%s/%s" % (
            q(COMPAT, "compatibility"), q(COMPAT, "application"), q(COMPAT, "supportedOS")))]
        self.assertEqual(sorted(ids), sorted(SUPPORTED_OS))

    def test_every_windows_gets_the_best_scaling_it_has(self):
        settings = "./%s/%s/" % (q(ASM3, "application"), q(ASM3, "windowsSettings"))
        aware = self.only(settings + q(WS2005, "dpiAware")).text
        awareness_ = self.only(settings + q(WS2016, "dpiAwareness")).text
        table = [
            (7, "system"),
            (8, "system"),
            (8.1, "per monitor"),
            (10240, "per monitor"),      # Windows 10 1507: dpiAware alone
            (14393, "per monitor"),      # 1607: dpiAwareness, without v2
            (15063, "per monitor v2"),   # 1703
            (22000, "per monitor v2"),   # Windows 11
        ]
        for build, expected in table:
            with self.subTest(windows=build):
                self.assertEqual(awareness(build, aware, awareness_), expected)


if __name__ == "__main__":
    MANIFEST_PATH = sys.argv.pop(1)
    unittest.main()
