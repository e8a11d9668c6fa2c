; The Windows installer of the three programs, made with NSIS (makensis) by scripts/windows-package.sh
; from the program folder that `cmake --install` made (the same that goes into the zip). makensis is
; given:
;   VERSION   the programs' version, 1.0.9
;   STAGE     the program folder
;   FILES     an include file with one "File" line for each of its files, made from it
;   UNFILES   an include file that deletes those files and folders again, deepest first
;   ICON      the installer's icon
;   OUTFILE   the installer to write
;
; It installs into Program Files for all users, adds Start-menu entries for both window programs,
; makes ".zarn" files open in ZarnModPatcher (with its icon; "Open" passes the file as the first
; argument), and registers an uninstaller in "Add or remove programs" that takes all of it out again.
; /S installs (and the uninstaller removes) without asking.

Unicode true
; A 64-bit installer for 64-bit programs: it writes the 64-bit registry and Program Files natively.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Zarnholt mod tools"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnMod"
!define PROGID "ZarnMod.Patch"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ZarnMod"
InstallDirRegKey HKLM "Software\ZarnMod" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Setup of ZarnModPatcher, ZarnModMaker and zarnmod"
VIAddVersionKey "CompanyName" "ZarnMod developers"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 The ZarnMod developers"

!include "MUI2.nsh"
!include "x64.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\ZarnModPatcher.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ZarnModPatcher"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs a 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Programs" SecPrograms
    SectionIn RO
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\ZarnModPatcher.lnk" "$INSTDIR\ZarnModPatcher.exe" "" \
        "$INSTDIR\ZarnModPatcher.exe" 0 SW_SHOWNORMAL "" "Install and un-install Zarnholt mod-patches"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\ZarnModMaker.lnk" "$INSTDIR\ZarnModMaker.exe" "" \
        "$INSTDIR\ZarnModMaker.exe" 0 SW_SHOWNORMAL "" "Make mod-patches for Zarnholt"

    ; The file type: ".zarn" opens in the installer, shown with its icon.
    WriteRegStr HKLM "Software\Classes\.zarn" "" "${PROGID}"
    WriteRegStr HKLM "Software\Classes\.zarn" "Content Type" "application/x-zarn-mod-patch"
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Zarnholt mod-patch"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\ZarnModPatcher.exe",0'
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell" "" "open"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\ZarnModPatcher.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\Applications\ZarnModPatcher.exe\SupportedTypes" ".zarn" ""
    ; Tells Explorer that file types changed (SHCNE_ASSOCCHANGED), so the icon shows at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "Software\ZarnMod" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ZarnMod developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\ZarnModPatcher.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecPrograms} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    ; Only what the installer put there: files the user added to the folder stay, and so does the
    ; folder then.
    !include "${UNFILES}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}\ZarnModPatcher.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\ZarnModMaker.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    ; The file type, unless another program has taken ".zarn" over since.
    ReadRegStr $0 HKLM "Software\Classes\.zarn" ""
    StrCmp $0 "${PROGID}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.zarn"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegKey HKLM "Software\Classes\Applications\ZarnModPatcher.exe"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    DeleteRegKey HKLM "Software\ZarnMod"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
