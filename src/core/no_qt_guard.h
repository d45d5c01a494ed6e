// Forced into every translation unit of nibora_core: the core must not depend on Qt.
#pragma once
#if defined(QT_VERSION) || defined(QT_CORE_LIB) || defined(QT_WIDGETS_LIB)
#error "nibora_core must not include or link Qt"
#endif
