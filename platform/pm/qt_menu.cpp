// Popup menus on Qt.
