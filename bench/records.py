"""What the benchmark measured, as typed records: the sizes, and the times of each round's runs.
All times are in ms on the test driver's clock."""

from dataclasses import dataclass, field
from typing import List


@dataclass
class Sizes:
    """File sizes in bytes."""
    launcher: int
    uninstaller: int
    icon: int
    setup: int
    nsis_lzma: int
    nsis_store: int
    floor: int  # the launcher's floor
    floor_setup: int  # the install floor, which carries the same three files
    floor_uninstall: int

    @property
    def carried(self):
        """The three files both installers carry."""
        return self.launcher + self.uninstaller + self.icon

    @property
    def setup_own(self):
        return self.setup - self.carried

    @property
    def nsis_own(self):
        """The uncompressed NSIS installer less the three files: its stub, its script, its uninstaller's data."""
        return self.nsis_store - self.carried


@dataclass
class Launch:
    """A program that starts the chrome.exe double: the launcher, or the floor."""
    to_chrome: int  # from its start until the double was seen running


@dataclass
class Install:
    whole: int  # from the installer's start until the last process of the job ended
    life: int  # the installer's lifetime
    to_launcher: int  # from its start until the installed launcher was started
    kids: int  # how long at least one of its children ran (the launcher and Chrome aside)
    kid_names: List[str]
    powershell: int  # the lifetimes of its powershell.exe children, added up
    reg: int  # the same of its reg.exe children
    stubs: int  # the same of the disabled menu builder
    box: int  # how long its boxes stood open

    @property
    def kids_share(self):
        """kids, in percent of life."""
        return round(100 * self.kids / self.life)

    @property
    def own(self):
        """Its lifetime less its children's time."""
        return self.life - self.kids

    @property
    def own_less_box(self):
        return self.own - self.box

    @property
    def after(self):
        """What ran after the installer had ended: the launcher and the double."""
        return self.whole - self.life


@dataclass
class Uninstall:
    whole: int  # from the uninstaller's start until the last process of the job ended
    life: int  # the first process's lifetime
    box: int  # how long its boxes stood open
    kids: int  # how long at least one of the children that ended while it lived ran
    kid_names: List[str]
    finish: int  # the lifetimes of what ran on after it to finish the removal, added up
    finish_names: List[str]

    @property
    def own(self):
        """Its lifetime less its children's time."""
        return self.life - self.kids

    @property
    def own_less_box(self):
        return self.own - self.box


@dataclass
class Round:
    """One run of each program, ours and theirs in turn."""
    launcher: Launch
    floor: Launch
    setup: Install
    uninstall: Uninstall
    floor_setup: Install
    floor_uninstall: Uninstall
    nsis_setup: Install
    nsis_uninstall: Uninstall


@dataclass
class Measured:
    sizes: Sizes
    load_before: str  # the load average (1, 5, 15 min) before the counted rounds
    load_after: str = ""  # and after them
    rounds: List[Round] = field(default_factory=list)  # the counted rounds, the warm-up not among them
    dropped: List[str] = field(default_factory=list)  # why a round was run again, one line each
