; tray-open.exe
; Does what a double click on ZelPO's notification-area icon does: finds the icon's message
; window (Qt's, whose class name ends in TrayIconMessageWindowClass) and posts it the message
; Windows sends for that double click, so the hidden window opens. Ends with 0 when it found
; one, 1 when no such window is there. service-check opens the attached window with it: the
; message does not depend on where Wine shows its stand-in notification area on a bare display.
Unicode true
Target amd64-unicode
SilentInstall silent
RequestExecutionLevel user
OutFile "${OUTFILE}"
Name "tray-open"

!include LogicLib.nsh

; The icon's callback message (WM_APP + 101) and the double click it reports.
!define TRAY_CALLBACK 0x8065
!define WM_LBUTTONDBLCLK 0x0203
!define CLASS_SUFFIX "TrayIconMessageWindowClass"

Section
  StrLen $4 "${CLASS_SUFFIX}"
  StrCpy $0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r0, p 0, p 0) p .r0'
    ${If} $0 == 0
      SetErrorLevel 1
      Quit
    ${EndIf}
    System::Call 'user32::GetClassNameW(p r0, w .r1, i ${NSIS_MAX_STRLEN}) i'
    StrCpy $2 $1 "" -$4
    ${If} $2 == "${CLASS_SUFFIX}"
      System::Call 'user32::PostMessageW(p r0, i ${TRAY_CALLBACK}, p 0, p ${WM_LBUTTONDBLCLK}) i .r3'
      ${If} $3 == 0
        SetErrorLevel 1
      ${Else}
        SetErrorLevel 0
      ${EndIf}
      Quit
    ${EndIf}
  ${Loop}
SectionEnd
