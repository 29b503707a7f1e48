"""What the programs must show, write and run, written down here on its own, apart from their
code: the names of the product's files and folders and where they go, every box text, the two
PowerShell scripts and their arguments, the uninstall entry and the reg.exe command lines that
write and delete it, Chrome's arguments, and how an error code is described."""

import os

# --- names -------------------------------------------------------------------

PRODUCT = "Varno Tavik Varere"  # the caption of every box and the shortcuts' description
FOLDER = "Varno Tavik Razazo"  # the install folder's name and the data folder's
LAUNCHER = "Varno Tavik Razazo.exe"
UNINSTALLER = "Uninstall.exe"
ICON = "varno-tavik.ico"
CARRIED = (LAUNCHER, ICON, UNINSTALLER)  # what the setup writes to the install folder
LNK = "Varno Tavik Varere.lnk"
CHROME_PROFILE = "ChromeProfile"  # in the data folder

# The programs the product starts, by the name it gives them.
CHROME = "chrome.exe"
POWERSHELL = "powershell.exe"
REG = "reg.exe"

# Where the launcher looks for Chrome under PROGRAMFILES, PROGRAMFILES(X86) and LOCALAPPDATA.
CHROME_FOLDER = ("Google", "Chrome", "Application")


def chrome_under(base):
    """Where the launcher looks for chrome.exe under base, in Unix form."""
    return os.path.join(base, *CHROME_FOLDER, CHROME)


class Locations:
    """Where the programs put things, from the user's three folders, LOCALAPPDATA (local), APPDATA
    (roaming) and USERPROFILE (profile), all in one form: Unix paths joined by os.path.join, or
    Windows paths joined by ntpath.join. A location is derived only when asked for, so a root may
    be None when nothing is asked of it."""

    def __init__(self, local, roaming=None, profile=None, join=os.path.join):
        self.local = local
        self.roaming = roaming
        self.profile = profile
        self._join = join

    @property
    def programs_dir(self):
        """The install folder's parent, which the setup may make and the uninstaller keeps."""
        return self._join(self.local, "Programs")

    @property
    def install_dir(self):
        return self._join(self.programs_dir, FOLDER)

    @property
    def launcher(self):
        return self._join(self.install_dir, LAUNCHER)

    @property
    def uninstaller(self):
        return self._join(self.install_dir, UNINSTALLER)

    @property
    def icon(self):
        return self._join(self.install_dir, ICON)

    @property
    def data_dir(self):
        """The launcher's data folder, which holds its Chrome profile."""
        return self._join(self.local, FOLDER)

    @property
    def chrome_profile(self):
        return self._join(self.data_dir, CHROME_PROFILE)

    @property
    def desktop(self):
        return self._join(self.profile, "Desktop")

    @property
    def desktop_lnk(self):
        return self._join(self.desktop, LNK)

    @property
    def start_menu_folders(self):
        """The Start-menu programs folder and its parents under APPDATA, outermost first: the
        setup may make them and the uninstaller keeps them."""
        parts = ("Microsoft", "Windows", "Start Menu", "Programs")
        return [self._join(self.roaming, *parts[:n]) for n in range(1, len(parts) + 1)]

    @property
    def start_menu(self):
        return self.start_menu_folders[-1]

    @property
    def start_menu_lnk(self):
        return self._join(self.start_menu, LNK)

    @property
    def links(self):
        """Both shortcuts, the desktop's first."""
        return [self.desktop_lnk, self.start_menu_lnk]


# --- box texts ---------------------------------------------------------------

CAPTION = PRODUCT
COMPLETED = ("Instalação concluída!\n\n"
             "O atalho com a logo Varno foi criado na Área de Trabalho.\n"
             "O Painel de Varere abrirá exclusivamente no Google Chrome.")
NO_USER_FOLDER = "Não foi possível localizar a pasta do usuário do Windows."
SHORTCUT_WARNING = "O aplicativo foi instalado, mas não foi possível criar o atalho da Área de Trabalho."
CHROME_MISSING = ("O Google Chrome não foi encontrado neste computador.\n\n"
                  "Instale o Google Chrome e abra novamente o Varno Tavik Varere.")
CONFIRM = "Deseja remover o Varno Tavik Varere deste computador?"
FAREWELL = "Aplicativo removido. Obrigado por usar o Varno Tavik."

# How each box looks beside its words: its icon as the driver names it, and its buttons by their
# control ids (IDOK 1, IDYES 6, IDNO 7), which are the same in every display language where the
# buttons' own words are not.
OK = (1,)
YES_NO = (6, 7)
STYLES = {
    "COMPLETED": ("information", OK),
    "NO_USER_FOLDER": ("error", OK),
    "SHORTCUT_WARNING": ("warning", OK),
    "CHROME_MISSING": ("warning", OK),
    "CONFIRM": ("question", YES_NO),
    "FAREWELL": ("information", OK),
    "MKDIR_FAILED": ("error", OK),
}

# Failures, told as the step that failed, the path and the error's description (%s each, in that order).
INSTALL_FAILED = "Falha ao instalar: "
CHROME_FAILED = "Não foi possível abrir o Google Chrome.\n\n"
MKDIR_FAILED = "mkdir %s: %s"
WRITE_FAILED = INSTALL_FAILED + "write %s: %s"
OPEN_FAILED = INSTALL_FAILED + "open %s: %s"
CHDIR_FAILED = CHROME_FAILED + "chdir %s: %s"
EXEC_FAILED = CHROME_FAILED + "fork/exec %s: %s"


def opening(template):
    """What every text of template starts with: the part before its first placeholder."""
    return template.split("%s")[0]


_descriptions = {}


def describe(code):
    """How the programs describe a Windows error code: the system's message in US English, else in
    its default language, less its trailing CR and LF; "winapi error #<code>" without one."""
    # Imported here: the runner takes its names from this module.
    from programs import message
    if code not in _descriptions:
        text = message(code, 0x409)
        if text is None:
            text = message(code, 0)
        _descriptions[code] = "winapi error #%d" % code if text is None else text.rstrip("\r\n")
    return _descriptions[code]


# --- PowerShell --------------------------------------------------------------

PS_QUOTES = "'\u2018\u2019\u201a\u201b"


def ps_esc(text):
    """text inside a single-quoted PowerShell literal: each of its quote characters doubled."""
    return "".join(c * 2 if c in PS_QUOTES else c for c in text)


def fill(template, *values):
    """template with each %s replaced by the next value, and nothing else read as a placeholder."""
    parts = template.split("%s")
    assert len(parts) == len(values) + 1
    return "".join(p + v for p, v in zip(parts, values)) + parts[-1]


SHORTCUT_ARGS = ["-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command"]
SHORTCUT_SCRIPT = ("$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('%s'); $s.TargetPath='%s'; "
                   "$s.WorkingDirectory='%s'; $s.IconLocation='%s,0'; $s.Description='Varno Tavik Varere'; "
                   "$s.Save()")
REMOVAL_ARGS = ["-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command"]
# The removal waits for the uninstaller, which lies in the folder it removes, to have ended.
REMOVAL_PAUSE_MS = 900
REMOVAL_SCRIPT = ("Start-Sleep -Milliseconds %d; " % REMOVAL_PAUSE_MS +
                  "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue; "
                  "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue")


def shortcut_script(link, at):
    """The script that saves the shortcut link, at the Windows Locations of the install."""
    return fill(SHORTCUT_SCRIPT, ps_esc(link), ps_esc(at.launcher), ps_esc(at.install_dir), ps_esc(at.icon))


def removal_script(at):
    """The script that removes the install folder and the data folder, at Windows Locations."""
    return fill(REMOVAL_SCRIPT, ps_esc(at.install_dir), ps_esc(at.data_dir))


# --- the uninstall entry -----------------------------------------------------

UNINSTALL_SUBKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo"
UNINSTALL_KEY = "HKCU\\" + UNINSTALL_SUBKEY


def uninstall_values(install_dir, uninstaller=UNINSTALLER):
    """The entry's values, {name: (type, data)} in the order they are written, for an install in
    install_dir (Windows form) whose uninstaller there is named uninstaller."""
    return {
        "DisplayName": ("REG_SZ", PRODUCT),
        "DisplayVersion": ("REG_SZ", "1.0.1"),
        "Publisher": ("REG_SZ", "Varno Studios"),
        "DisplayIcon": ("REG_SZ", install_dir + "\\" + ICON),
        "UninstallString": ("REG_SZ", '"' + install_dir + "\\" + uninstaller + '"'),
        "NoModify": ("REG_DWORD", 1),
        "NoRepair": ("REG_DWORD", 1),
    }


def reg_add(name, kind, data):
    """The argument vector of the reg.exe run that writes one value, argument 0 as the setup writes it."""
    return [REG, "add", UNINSTALL_KEY, "/v", name, "/t", kind, "/d", str(data), "/f"]


REG_DELETE = [REG, "delete", UNINSTALL_KEY, "/f"]


# --- Chrome ------------------------------------------------------------------

PANEL_ARG = r"^--app=https://[A-Za-z0-9.-]+/razazo\?desktop=1$"  # the panel's host is a build setting
PANEL_OPENING = "--app=https://"


def chrome_args(profile):
    """The six arguments after the panel's address (argument 1); profile in Windows form."""
    return ["--start-maximized", "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
            "--disable-session-crashed-bubble", "--disable-infobars"]
